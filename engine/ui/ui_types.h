#pragma once
// Small value types of the UI toolkit. UI space counts from the top left with y downwards,
// in design pixels inside the root and in screen pixels outside it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine::ui {

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color&) const = default;
};

// "#RRGGBB" or "#RRGGBBAA"; none for anything else.
std::optional<Color> ParseColor(std::string_view text);
std::string ColorToString(const Color& c);

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after other: (this * other)(p) = this(other(p)).
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Identity when singular: a zero-scaled element maps nothing back.
    Affine2 Inverse() const;
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Degrees, clockwise on screen (y points down).
    static Affine2 Rotate(float degrees);
    bool IsSingular() const;
    bool operator==(const Affine2&) const = default;
};

enum class AlignType { Left, Center, Right };
enum class VertAlignType { Top, Middle, Bottom };
// How a text field's size follows its text: both dimensions, height only, neither, or the
// font shrinks until the text fits.
enum class AutoSizeType { None, Both, Height, Shrink };
// How a loader fits its picture into its box.
enum class FillType { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };
enum class ScreenMatchMode { MatchWidthOrHeight, MatchWidth, MatchHeight };

std::optional<AlignType> ParseAlign(std::string_view s);
std::optional<VertAlignType> ParseVertAlign(std::string_view s);
std::optional<AutoSizeType> ParseAutoSize(std::string_view s);
std::optional<FillType> ParseFill(std::string_view s);

}  // namespace engine::ui
