/*
 * Measures text, converts between UTF-8 and code points, and breaks text into lines. BreakLines
 * decodes once, works on code point indices so that no character is split, and encodes each
 * candidate range again for the measurer. CurrentTextMeasurer chooses that measurer on each call:
 * the one of the current world's stage, or the fixed-advance one when there is no world or stage.
 */
#include "engine/ui/text_measurer.h"

#include "engine/core/world.h"
#include "engine/ui/ui_stage.h"

namespace engine::ui {

namespace {

float GlyphAdvance(char32_t c, float size) {
    return IsWideGlyph(c) ? size : size * 0.55f;
}

}  // namespace

// Used both for the advance and for line breaking, so a change here alters widths and break points
// together. Bounds are inclusive; the half-width forms that begin at 0xFF61 count as narrow.
bool IsWideGlyph(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

float HeadlessTextMeasurer::LineWidth(std::string_view utf8, const std::string&, float size,
                                      float letterSpacing) const {
    const auto glyphs = DecodeUtf8(utf8);
    float w = 0;
    for (char32_t c : glyphs)
        w += GlyphAdvance(c, size);
    // Spacing lies between glyphs: "ab" at size 20 with spacing 2 is 11 + 11 + 2 = 24. The test
    // also keeps size() - 1 from wrapping round on empty text.
    if (glyphs.size() > 1) w += letterSpacing * float(glyphs.size() - 1);
    return w;
}

float HeadlessTextMeasurer::LineHeight(const std::string&, float size) const {
    return size * 1.25f;
}

const TextMeasurer& CurrentTextMeasurer() {
    static const HeadlessTextMeasurer headless;  // stateless: nothing of one world reaches another
    const World* world = World::CurrentOrNull();
    const UIStage* stage = world ? world->FindService<UIStage>() : nullptr;
    return stage ? stage->Measurer() : headless;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits: E4 B8
// AD goes from 0x4 to 0x138 to 0x4E2D.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Just the lead byte is skipped, so decoding resumes at the very next byte and a valid
        // character there is not lost. A cut-off E4 B8 therefore gives two U+FFFD.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Encodes the half-open range [begin, end); an end past the text is cut to its length.
std::string EncodeUtf8(const std::vector<char32_t>& text, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < end && i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<LaidOutLine> BreakLines(std::string_view utf8, const TextFormat& f, float maxWidth) {
    const TextMeasurer& m = CurrentTextMeasurer();
    const auto width = [&](const std::vector<char32_t>& g, size_t b, size_t e) {
        return m.LineWidth(EncodeUtf8(g, b, e), f.font, f.size, f.letterSpacing);
    };
    std::vector<LaidOutLine> lines;
    const auto glyphs = DecodeUtf8(utf8);
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < glyphs.size() && glyphs[end] != U'\n')
            ++end;
        // One paragraph [start, end): greedy breaks.
        size_t lineStart = start;
        if (maxWidth > 0) {
            size_t lastSpace = std::string::npos;
            size_t i = lineStart;
            while (i < end) {
                if (glyphs[i] == U' ') lastSpace = i;
                // The test i > lineStart lets a line hold at least one glyph, however small
                // maxWidth is; without it the loop would never advance.
                if (i > lineStart && width(glyphs, lineStart, i + 1) > maxWidth) {
                    // The glyph at i no longer fits: it starts the next line, unless a Latin
                    // word is cut, which moves whole to the next line.
                    size_t breakAt = i, resume = i;
                    if (!IsWideGlyph(glyphs[i]) && glyphs[i] != U' ' && lastSpace != std::string::npos &&
                        lastSpace > lineStart) {
                        // With the fixed advance at size 10 and maxWidth 30, "ab cdef" reaches 33
                        // at the "e", so "ab" is output, the space is dropped and "cdef" starts
                        // the next line.
                        breakAt = lastSpace;
                        resume = lastSpace + 1;
                    } else if (glyphs[i] == U' ') {
                        resume = i + 1;
                    }
                    lines.push_back(
                        {EncodeUtf8(glyphs, lineStart, breakAt), width(glyphs, lineStart, breakAt)});
                    lineStart = resume;
                    i = resume;
                    lastSpace = std::string::npos;
                    continue;
                }
                ++i;
            }
        }
        // An empty paragraph still gives a line: "a\n\nb" makes three lines, and empty text makes
        // one.
        if (lineStart <= end)
            lines.push_back({EncodeUtf8(glyphs, lineStart, end), width(glyphs, lineStart, end)});
        if (end >= glyphs.size()) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace engine::ui
