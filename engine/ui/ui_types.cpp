/*
 * Holds the UI's value conversions: colours to and from hex text, affine maps, and the words for
 * alignment, auto size and fill. The parsers return nothing for a word they don't know, which
 * leaves the fallback to the caller.
 */
#include "engine/ui/ui_types.h"

#include <cmath>
#include <cstdio>

#include "engine/render/color.h"

namespace engine::ui {

std::optional<Color> ParseColor(std::string_view text) {
    // The same hex notation as the renderer's colours, but the UI's always starts with '#'.
    if (text.empty() || text[0] != '#') return std::nullopt;
    const auto parsed = engine::Color::Parse(text);
    if (!parsed) return std::nullopt;
    // Rounds instead of truncating, so a byte that became a fraction comes back unchanged even if
    // the product falls just below it.
    auto byte = [](float v) { return uint8_t(std::lround(v * 255.f)); };
    return Color{byte(parsed->r), byte(parsed->g), byte(parsed->b), byte(parsed->a)};
}

std::string ColorToString(const Color& c) {
    // Room for '#', eight digits and the closing zero.
    char buf[10];
    // Full alpha is left out: 255, 128, 0 gives "#FF8000", and with alpha 128 "#FF800080".
    if (c.a == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

bool Affine2::IsSingular() const {
    return std::fabs(a * d - b * c) < 1e-12f;
}

Affine2 Affine2::Inverse() const {
    const float det = a * d - b * c;
    // The same limit as IsSingular; the two must change together.
    if (std::fabs(det) < 1e-12f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // Undoes the translation through the inverted axes. For scale 2 and tx 10, x 3 maps to 16; the
    // inverse has scale 0.5 and tx -5, and 16 gives 3 again.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// At 90 degrees (1, 0) goes to (0, 1), which points down.
Affine2 Affine2::Rotate(float degrees) {
    const float r = glm::radians(degrees);
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

// Matches are exact, case included: "Left" gives nothing.
std::optional<AlignType> ParseAlign(std::string_view s) {
    if (s == "left") return AlignType::Left;
    if (s == "center") return AlignType::Center;
    if (s == "right") return AlignType::Right;
    return std::nullopt;
}

std::optional<VertAlignType> ParseVertAlign(std::string_view s) {
    if (s == "top") return VertAlignType::Top;
    if (s == "middle") return VertAlignType::Middle;
    if (s == "bottom") return VertAlignType::Bottom;
    return std::nullopt;
}

std::optional<AutoSizeType> ParseAutoSize(std::string_view s) {
    if (s == "none") return AutoSizeType::None;
    if (s == "both") return AutoSizeType::Both;
    if (s == "height") return AutoSizeType::Height;
    if (s == "shrink") return AutoSizeType::Shrink;
    return std::nullopt;
}

std::optional<FillType> ParseFill(std::string_view s) {
    if (s == "none") return FillType::None;
    if (s == "scale") return FillType::Scale;
    if (s == "scaleMatchHeight") return FillType::ScaleMatchHeight;
    if (s == "scaleMatchWidth") return FillType::ScaleMatchWidth;
    if (s == "scaleFree") return FillType::ScaleFree;
    if (s == "scaleNoBorder") return FillType::ScaleNoBorder;
    return std::nullopt;
}

}  // namespace engine::ui
