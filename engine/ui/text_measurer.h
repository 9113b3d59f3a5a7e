#pragma once
// Text metrics for layout. A renderer with real fonts installs its own measurer; without one
// the toolkit uses a fixed advance per glyph, so layout is the same on every machine and
// headless runs need no font files.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_types.h"

namespace engine::ui {

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Width of one line of UTF-8 text without a trailing letter space.
    virtual float LineWidth(std::string_view utf8, const std::string& font, float size,
                            float letterSpacing) const = 0;
    virtual float LineHeight(const std::string& font, float size) const = 0;
    // Changes whenever a question asked before may now get another answer (a font family
    // drawn from another file): layouts kept from an earlier version are to be done again.
    virtual uint64_t Version() const { return 0; }
};

// Latin glyphs advance 0.55 em, wide (CJK, full-width) glyphs 1 em; lines are 1.25 em.
class HeadlessTextMeasurer : public TextMeasurer {
  public:
    float LineWidth(std::string_view utf8, const std::string& font, float size,
                    float letterSpacing) const override;
    float LineHeight(const std::string& font, float size) const override;
};

// The current world's measurer (its UI stage's).
const TextMeasurer& CurrentTextMeasurer();

// Code points of UTF-8 text; malformed bytes read as U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(const std::vector<char32_t>& text, size_t begin, size_t end);
bool IsWideGlyph(char32_t c);

struct TextFormat {
    std::string font;
    float size = 24;
    float letterSpacing = 0;
    float lineSpacing = 0;  // extra pixels between lines
};

struct LaidOutLine {
    std::string text;
    float width = 0;
};

// Breaks text into lines at '\n' and, when maxWidth > 0, wherever a line would grow past it:
// after the last space for Latin words, between any two wide glyphs.
std::vector<LaidOutLine> BreakLines(std::string_view utf8, const TextFormat& format, float maxWidth);

}  // namespace engine::ui
