#pragma once
// Colours as templates and code write them: linear floats 0..1, straight (not premultiplied)
// alpha. Templates may write [r, g, b], [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA".
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}
    // 0xRRGGBB.
    static constexpr Color FromHex(uint32_t rgb, float alpha = 1) {
        return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
                float(rgb & 0xFF) / 255.f, alpha};
    }
    static std::optional<Color> Parse(std::string_view hex);

    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Bytes R, G, B, A in memory order.
    uint32_t PackRgba8() const;
    bool operator==(const Color&) const = default;
};

bool ReadField(const nlohmann::json& j, Color& out);

}  // namespace engine
