#include "engine/ui/ui_types.h"

#include <cmath>
#include <cstdio>

namespace engine::ui {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]);
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = uint8_t(hi * 16 + lo);
    }
    return Color{v[0], v[1], v[2], v[3]};
}

std::string ColorToString(const Color& c) {
    char buf[10];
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
    if (std::fabs(det) < 1e-12f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::Rotate(float degrees) {
    const float r = glm::radians(degrees);
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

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
