/*
 * Reads colours from hex strings or JSON arrays and packs them into four bytes for vertices and
 * text keys.
 */
#include "engine/render/color.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Adding a half rounds to the nearest byte: 0.5 becomes 128. Values outside 0..1 are clamped
// first.
uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

// The leading # is optional, and six digits leave alpha at 1. "#FF8000" gives 1, about 0.502, and
// 0.
std::optional<Color> Color::Parse(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = float(hi * 16 + lo) / 255.f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

uint32_t Color::PackRgba8() const {
    const uint8_t bytes[4] = {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
    uint32_t packed;
    // Copying the bytes keeps R first in memory on any byte order, which shifts would not.
    std::memcpy(&packed, bytes, 4);
    return packed;
}

// out is written only once the whole value has been accepted. Array numbers are neither scaled nor
// clamped here, so 255 stays 255.
bool ReadField(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        auto parsed = Color::Parse(j.get<std::string>());
        if (!parsed) return false;
        out = *parsed;
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        channels[i] = j[i].get<float>();
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

}  // namespace engine
