#include "engine/render/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "engine/core/log.h"
#include "engine/render/picture.h"

namespace engine {
namespace {

// 金 (gold): if a face has it, it has the game's Chinese.
constexpr char32_t kProbeGlyph = 0x91D1;
// Counted in calls of EndFrame: about four seconds at 60 frames per second.
constexpr long kTextCacheFrames = 240;

// Tried in this order; the first that exists and has the probe glyph is taken.
const char* const kKnownCjkPaths[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/system/fonts/NotoSansCJK-Regular.ttc",
};

// The static makes this one attempt for the whole process. A failure is remembered, and logged
// again on each call.
bool EnsureTtf() {
    static const bool ok = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ok) Log::Error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    return ok;
}

// Size 16 serves only to open the face, since coverage does not depend on size. A file that cannot
// be opened counts as lacking the glyph.
bool FaceHasGlyph(const FontFile& file, char32_t codepoint) {
    if (!EnsureTtf()) return false;
    TTF_Font* font = TTF_OpenFontIndex(file.path.string().c_str(), 16, file.face);
    if (!font) return false;
    const bool has = TTF_GlyphIsProvided32(font, Uint32(codepoint)) != 0;
    TTF_CloseFont(font);
    return has;
}

std::optional<FontFile> AskFontconfig() {
#if defined(__ANDROID__)
    return std::nullopt;
#else
    // fc-match always answers with some face; the glyph check below decides whether it serves.
    FILE* pipe = popen("fc-match --format='%{file}\\n%{index}' ':lang=zh-cn' 2>/dev/null", "r");
    if (!pipe) return std::nullopt;
    char buffer[4096];
    std::string out;
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    // The first line is the path, the second the face's index in a collection: "/a/b.ttc" then "2"
    // gives face 2. An empty first line is no answer, and without a second line the face stays 0.
    const size_t newline = out.find('\n');
    if (out.empty() || newline == 0) return std::nullopt;
    FontFile file{out.substr(0, newline), 0};
    if (newline != std::string::npos) file.face = std::atoi(out.c_str() + newline + 1);
    return file;
#endif
}

// What makes two cached texts the same picture. Draws look an entry up by views of their own
// strings, so a hit builds no string.
template <class Text>
struct TextKeyOf {
    Text family;
    float size;
    uint32_t color;
    float outline;
    uint32_t outlineColor;
    Text text;
};
using TextKey = TextKeyOf<std::string>;
using TextKeyView = TextKeyOf<std::string_view>;

// Brings owned and borrowed keys to one tuple type, compared field by field. Its views point into
// the key, so it must not outlive the key.
template <class Text>
auto Tied(const TextKeyOf<Text>& k) {
    return std::make_tuple(std::string_view(k.family), k.size, k.color, k.outline, k.outlineColor,
                           std::string_view(k.text));
}

// An open face, looked up by a view of its path.
template <class Text>
struct FaceKeyOf {
    Text path;
    int face;
};
using FaceKey = FaceKeyOf<std::string>;
using FaceKeyView = FaceKeyOf<std::string_view>;

template <class Text>
auto Tied(const FaceKeyOf<Text>& k) {
    return std::make_tuple(std::string_view(k.path), k.face);
}

// Compares owned keys and borrowed views alike.
struct ViewLess {
    using is_transparent = void;
    // std::map accepts a different key type in find only because is_transparent is declared;
    // without it each lookup would need an owned key.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return Tied(a) < Tied(b);
    }
};

// Composites straight-alpha colours, dividing by the resulting alpha to keep the result straight.
// 255 at alpha 0.5 over an opaque 0 gives 128. Where nothing covers the pixel there is no alpha to
// divide by, so it is 0.
uint8_t Blend(uint8_t over, uint8_t under, float overAlpha, float underAlpha, float outAlpha) {
    if (outAlpha <= 0) return 0;
    return uint8_t(
        std::clamp((over * overAlpha + under * underAlpha * (1 - overAlpha)) / outAlpha + 0.5f, 0.f, 255.f));
}

}  // namespace

struct Fonts::Impl {
    std::map<std::string, FontFile, std::less<>> families;
    std::optional<FontFile> cjk;
    bool cjkSearched = false;
    std::set<std::string, std::less<>> warnedFamilies;
    std::set<std::string, std::less<>> cjkFamilies;
    // One open font per face, set to the size and outline of each use: a font of its own for
    // every size and outline held a face, a shaper and a glyph cache each, some 12 MB in a race.
    // Texts are drawn once and kept, so setting the size each time costs little.
    struct OpenFont {
        TTF_Font* font;
        int pixels;
        int outline;
    };
    std::map<FaceKey, OpenFont, ViewLess> open;
    struct CachedText {
        std::shared_ptr<const Picture> picture;
        long lastUsed;
    };
    std::map<TextKey, CachedText, ViewLess> texts;
    // Sizes of measured texts: layout measures every label every frame, and shaping a line
    // costs tens of microseconds. Keyed like the pictures, colours left at 0.
    struct CachedSize {
        Vec2 size;
        long lastUsed;
    };
    std::map<TextKey, CachedSize, ViewLess> sizes;
    long frame = 0;
    uint64_t version = 0;
    // What a text picture holds to draw itself again: gone with these fonts.
    std::shared_ptr<Fonts*> self;
    // One line of a measured text, NUL-terminated for SDL_ttf; kept to keep its capacity.
    std::string line;

    ~Impl() {
        if (TTF_WasInit() > 0)
            for (auto& [key, f] : open)
                TTF_CloseFont(f.font);
    }

    // The face at `pixels` and `outline`, until the next call.
    TTF_Font* Open(const FontFile& file, int pixels, int outline) {
        const std::string& path = file.path.native();
        auto it = open.find(FaceKeyView{path, file.face});
        if (it == open.end()) {
            if (!EnsureTtf()) return nullptr;
            TTF_Font* font = TTF_OpenFontIndex(file.path.string().c_str(), pixels, file.face);
            if (!font) {
                Log::Error("cannot open the font " + file.path.string() + ": " + TTF_GetError());
                return nullptr;
            }
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            it = open.emplace(FaceKey{path, file.face}, OpenFont{font, pixels, 0}).first;
        }
        OpenFont& f = it->second;
        if (f.pixels != pixels) {
            if (TTF_SetFontSize(f.font, pixels) != 0) {
                Log::Error("cannot set the font " + file.path.string() + " to " + std::to_string(pixels) +
                           " pixels: " + TTF_GetError());
                return nullptr;
            }
            f.pixels = pixels;
        }
        if (f.outline != outline) {
            TTF_SetFontOutline(f.font, outline);
            f.outline = outline;
        }
        return f.font;
    }
};

Fonts::Fonts() : impl_(std::make_unique<Impl>()) {
    impl_->self = std::make_shared<Fonts*>(this);
}
Fonts::~Fonts() = default;

// The environment setting comes first, then the known paths, then fontconfig. A setting that fails
// the glyph check is logged and the search goes on.
std::optional<FontFile> Fonts::FindCjkFont() {
    if (const char* setting = std::getenv("LEGRACE_CJK_FONT"); setting && *setting) {
        FontFile file{setting, 0};
        if (FaceHasGlyph(file, kProbeGlyph)) return file;
        Log::Warning(std::string("LEGRACE_CJK_FONT=") + setting + " is not a font with Chinese glyphs");
    }
    // The known places first: asking fontconfig starts a shell and costs the first frame ~12 ms.
    for (const char* path : kKnownCjkPaths) {
        FontFile file{path, 0};
        std::error_code ec;
        // With an error code, exists reports false for a path it cannot examine instead of
        // throwing.
        if (std::filesystem::exists(file.path, ec) && FaceHasGlyph(file, kProbeGlyph)) return file;
    }
    if (auto file = AskFontconfig(); file && FaceHasGlyph(*file, kProbeGlyph)) return file;
    return std::nullopt;
}

// A family drawn from another file makes every cached size and picture of it wrong.
void Fonts::RegisterFamily(std::string family, FontFile file) {
    impl_->families[std::move(family)] = std::move(file);
    ForgetTexts();
}

// This only silences the warning for the name: a file registered for the same family still wins,
// since ResolveFile looks there first.
void Fonts::DrawWithCjkFont(std::string family) {
    impl_->cjkFamilies.insert(std::move(family));
    ForgetTexts();
}

void Fonts::SetCjkFont(FontFile file) {
    impl_->cjk = std::move(file);
    // Without this, the next Cjk() would search and overwrite the file given here.
    impl_->cjkSearched = true;
    ForgetTexts();
}

void Fonts::ForgetTexts() {
    ++impl_->version;
    impl_->texts.clear();
    impl_->sizes.clear();
}

std::optional<FontFile> Fonts::CjkFont() {
    const FontFile* file = Cjk();
    return file ? std::optional<FontFile>(*file) : std::nullopt;
}

// The pointer refers to the stored file, so it must not be kept across SetCjkFont.
const FontFile* Fonts::Cjk() {
    if (!impl_->cjkSearched) {
        impl_->cjkSearched = true;
        impl_->cjk = FindCjkFont();
        if (impl_->cjk) {
            Log::Info("CJK font: " + impl_->cjk->path.string());
        } else {
            Log::Error(
                "no CJK font found, so no text will be drawn: install fonts-wqy-microhei "
                "(scripts/install-deps.sh) or set LEGRACE_CJK_FONT to a .ttf/.ttc file with Chinese glyphs");
        }
    }
    return impl_->cjk ? &*impl_->cjk : nullptr;
}

std::optional<FontFile> Fonts::Resolve(std::string_view family) {
    const FontFile* file = ResolveFile(family);
    return file ? std::optional<FontFile>(*file) : std::nullopt;
}

// Measuring and drawing run every frame: they borrow the face instead of copying its path.
const FontFile* Fonts::ResolveFile(std::string_view family) {
    if (auto it = impl_->families.find(family); it != impl_->families.end()) return &it->second;
    const bool known = family.empty() || family == "default" || impl_->cjkFamilies.count(family);
    // insert reports true only when the name is new, which limits the warning to its first use.
    if (!known && impl_->warnedFamilies.insert(std::string(family)).second)
        Log::Warning("unknown font family \"" + std::string(family) + "\"; drawing it with the CJK font");
    return Cjk();
}

Vec2 Fonts::Measure(std::string_view utf8, const TextStyle& style) {
    // Both colours are 0 because they do not affect size; one entry serves a label in any colour.
    const TextKeyView key{style.family, style.size, 0, style.outline, 0, utf8};
    if (auto it = impl_->sizes.find(key); it != impl_->sizes.end()) {
        it->second.lastUsed = impl_->frame;
        return it->second.size;
    }
    const FontFile* file = ResolveFile(style.family);
    if (!file) return {0, 0};
    // Faces open at whole pixels, at least 1: 17.6 becomes 18 and 0.2 becomes 1. The key keeps the
    // size as asked.
    const int pixels = std::max(1, int(std::lround(style.size)));
    const int outline = std::max(0, int(std::lround(style.outline)));
    // Measured with the plain face; the outline's room is added at the end, so no outlined face is
    // opened here.
    TTF_Font* font = impl_->Open(*file, pixels, 0);
    if (!font) return {0, 0};
    int widest = 0, lines = 0;
    size_t start = 0;
    // An empty line adds height but no width, and a trailing newline counts as one more line:
    // "ab\n" has two.
    while (true) {
        const size_t end = utf8.find('\n', start);
        std::string& line = impl_->line;
        line.assign(utf8.substr(start, end == std::string_view::npos ? end : end - start));
        int w = 0, h = 0;
        if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
        widest = std::max(widest, w);
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // One full font height plus a line skip for each further line. With height 20 and skip 22,
    // three lines take 64, and an outline of 2 then adds 4 to both dimensions.
    const int height = TTF_FontHeight(font) + (lines - 1) * TTF_FontLineSkip(font);
    const Vec2 size{float(widest + 2 * outline), float(height + 2 * outline)};
    // The stored key owns copies, since the caller's strings may be gone by the next lookup.
    impl_->sizes.insert_or_assign(TextKey{style.family, style.size, 0, style.outline, 0, std::string(utf8)},
                                  Impl::CachedSize{size, impl_->frame});
    return size;
}

// The distance from one line to the next, not the height of a single line, and without any
// outline.
float Fonts::LineHeight(const TextStyle& style) {
    const FontFile* file = ResolveFile(style.family);
    if (!file) return 0;
    TTF_Font* font = impl_->Open(*file, std::max(1, int(std::lround(style.size))), 0);
    return font ? float(TTF_FontLineSkip(font)) : 0.f;
}

namespace {

// Draws one colour of text as RGBA rows; nullptr when SDL_ttf draws nothing.
SDL_Surface* RenderRgba(TTF_Font* font, const std::string& text, Color color) {
    // Alpha is left at 255 because Rasterize applies the colour's alpha while copying; setting it
    // here too would apply it twice.
    const SDL_Color c{Uint8(std::clamp(color.r, 0.f, 1.f) * 255), Uint8(std::clamp(color.g, 0.f, 1.f) * 255),
                      Uint8(std::clamp(color.b, 0.f, 1.f) * 255), 255};
    // Only the wrapped call breaks at newlines; its width of 0 means it wraps nowhere else.
    SDL_Surface* drawn = text.find('\n') == std::string::npos
                             ? TTF_RenderUTF8_Blended(font, text.c_str(), c)
                             : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, 0);
    if (!drawn) return nullptr;
    // SDL_ttf draws ARGB8888; GLES uploads want bytes in R, G, B, A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    // Released before the result is known, so a failed conversion leaves nothing to free and
    // passes nullptr on.
    SDL_FreeSurface(drawn);
    return rgba;
}

}  // namespace

bool Fonts::Draw(std::string_view utf8, const TextStyle& style, int& width, int& height,
                 std::vector<uint8_t>& out) {
    const FontFile* file = ResolveFile(style.family);
    if (!file) return false;
    const int pixels = std::max(1, int(std::lround(style.size)));
    const int outline = std::max(0, int(std::lround(style.outline)));
    TTF_Font* fillFont = impl_->Open(*file, pixels, 0);
    if (!fillFont) return false;
    const std::string text(utf8);
    SDL_Surface* fill = RenderRgba(fillFont, text, style.color);
    if (!fill) return false;

    width = fill->w + 2 * outline;
    height = fill->h + 2 * outline;
    out.assign(size_t(width) * size_t(height) * 4, 0);
    SDL_Surface* rim = nullptr;
    if (outline > 0) {
        if (TTF_Font* rimFont = impl_->Open(*file, pixels, outline))
            rim = RenderRgba(rimFont, text, style.outlineColor);
    }
    auto copy = [&](SDL_Surface* s, int ox, int oy, float alphaScale) {
        SDL_LockSurface(s);
        for (int y = 0; y < s->h && y + oy < height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
            for (int x = 0; x < s->w && x + ox < width; ++x) {
                const uint8_t* src = row + size_t(x) * 4;
                uint8_t* dst = &out[(size_t(y + oy) * size_t(width) + size_t(x + ox)) * 4];
                const float sa = src[3] / 255.f * alphaScale, da = dst[3] / 255.f;
                const float oa = sa + da * (1 - sa);
                for (int ch = 0; ch < 3; ++ch)
                    dst[ch] = Blend(src[ch], dst[ch], sa, da, oa);
                dst[3] = uint8_t(std::clamp(oa * 255.f + 0.5f, 0.f, 255.f));
            }
        }
        SDL_UnlockSurface(s);
    };
    if (rim) {
        copy(rim, 0, 0, style.outlineColor.a);
        SDL_FreeSurface(rim);
    }
    copy(fill, outline, outline, style.color.a);
    SDL_FreeSurface(fill);

    return true;
}

std::shared_ptr<const Picture> Fonts::Rasterize(std::string_view utf8, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    const TextKeyView key{
        style.family, style.size, style.color.PackRgba8(), style.outline, style.outlineColor.PackRgba8(),
        utf8};
    if (auto it = impl_->texts.find(key); it != impl_->texts.end()) {
        it->second.lastUsed = impl_->frame;
        return it->second.picture;
    }
    int width = 0, height = 0;
    std::vector<uint8_t> out;
    if (!Draw(utf8, style, width, height, out)) return nullptr;
    auto picture = std::make_shared<Picture>(width, height, std::move(out));
    // Drawn again, while these fonts last and draw the family from the same face, once a back
    // end has its own copy and the pixels were let go.
    picture->SetRemake([fonts = std::weak_ptr<Fonts*>(impl_->self), version = impl_->version,
                        text = std::string(utf8), style](std::vector<uint8_t>& rgba, std::string& error) {
        const std::shared_ptr<Fonts*> alive = fonts.lock();
        if (!alive || (*alive)->Version() != version) {
            error = "the text \"" + text + "\" cannot be drawn again: its font is gone";
            return false;
        }
        int w = 0, h = 0;
        if ((*alive)->Draw(text, style, w, h, rgba)) return true;
        error = "the text \"" + text + "\" could not be drawn again";
        return false;
    });
    impl_->texts.insert_or_assign(
        TextKey{style.family, key.size, key.color, key.outline, key.outlineColor, std::string(utf8)},
        Impl::CachedText{picture, impl_->frame});
    return picture;
}

// Goes through the cached faces, unlike FaceHasGlyph, so repeated questions do not reopen the
// file. It asks the file that would be used for drawing, including the CJK fallback.
bool Fonts::ProvidesGlyph(std::string_view family, char32_t codepoint) {
    const FontFile* file = ResolveFile(family);
    if (!file) return false;
    TTF_Font* font = impl_->Open(*file, 16, 0);
    return font && TTF_GlyphIsProvided32(font, Uint32(codepoint)) != 0;
}

void Fonts::EndFrame() {
    ++impl_->frame;
    // An entry last used at frame 10 survives frame 250, a difference of 240, and goes at 251.
    // Open faces are not aged out.
    std::erase_if(impl_->texts,
                  [&](const auto& entry) { return impl_->frame - entry.second.lastUsed > kTextCacheFrames; });
    std::erase_if(impl_->sizes,
                  [&](const auto& entry) { return impl_->frame - entry.second.lastUsed > kTextCacheFrames; });
}

size_t Fonts::DropUnusedTexts() {
    size_t freed = 0;
    std::erase_if(impl_->texts, [&](const auto& entry) {
        const std::shared_ptr<const Picture>& picture = entry.second.picture;
        if (picture && picture.use_count() != 1) return false;
        if (picture) freed += picture->PixelBytes();
        return true;
    });
    return freed;
}

// Counts drawn pictures only, not measured sizes.
size_t Fonts::CachedTextCount() const {
    return impl_->texts.size();
}

uint64_t Fonts::Version() const {
    return impl_->version;
}

}  // namespace engine
