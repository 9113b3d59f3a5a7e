#pragma once
// Text through font families registered by name. The "default" family, and every family a
// game declares as drawn with it, is one CJK face that holds Latin and Chinese glyphs alike,
// found through the LEGRACE_CJK_FONT setting, fontconfig, or the usual Debian font paths, in
// that order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world_service.h"
#include "engine/render/color.h"

namespace engine {

class Picture;

struct TextStyle {
    std::string family = "default";
    float size = 32;  // the em size in pixels (the point size at 72 dpi)
    Color color{1, 1, 1, 1};
    float outline = 0;  // pixels around each glyph; 0 for none
    Color outlineColor = Color::FromHex(0x2A2433);
};

struct FontFile {
    std::filesystem::path path;
    int face = 0;
};

// A world service (`world.Service<Fonts>()`): its open faces, its families and its text cache
// go with the world.
class Fonts final : public WorldService {
  public:
    Fonts();
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    void RegisterFamily(std::string family, FontFile file);
    // A family of the game's own drawn with the CJK face, like "default", without a warning.
    void DrawWithCjkFont(std::string family);
    // Where the CJK face is, overriding the search; takes effect for families resolved later.
    void SetCjkFont(FontFile file);
    // The face a family draws with. An unknown family falls back to the CJK face with a
    // warning; nothing when no CJK face exists either.
    std::optional<FontFile> Resolve(std::string_view family);
    std::optional<FontFile> CjkFont();

    // Size of the text's picture in pixels; lines break at '\n'.
    Vec2 Measure(std::string_view utf8, const TextStyle& style);
    // The distance from one line's top to the next line's top, in pixels.
    float LineHeight(const TextStyle& style);
    // The text drawn in its colours over transparency, cached: the same text and style give the
    // same picture until it has gone unused for a while. nullptr for empty text or no font.
    std::shared_ptr<const Picture> Rasterize(std::string_view utf8, const TextStyle& style);
    bool ProvidesGlyph(std::string_view family, char32_t codepoint);
    // Ages the text cache; the renderer calls it once per frame.
    void EndFrame();
    // Lets go of the rasterized texts that nothing but the cache holds (they are drawn again
    // when next asked for); returns the bytes of pixels freed. For when memory runs low.
    size_t DropUnusedTexts();
    size_t CachedTextCount() const;
    // Moves on whenever a family may be drawn from another face than before, so that what was
    // measured with the old one can be measured again.
    uint64_t Version() const;

    // The search itself, for diagnostics and tests: the setting, fontconfig, then known paths.
    static std::optional<FontFile> FindCjkFont();

  private:
    // The text's pixels, uncached; false when there is no font or nothing to draw.
    bool Draw(std::string_view utf8, const TextStyle& style, int& width, int& height,
              std::vector<uint8_t>& out);
    const FontFile* ResolveFile(std::string_view family);
    void ForgetTexts();
    const FontFile* Cjk();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
