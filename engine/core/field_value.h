#pragma once
// Conversions from template JSON to tunable fields. Each returns false, leaving the field as
// it was, when the JSON does not hold a value of the field's type.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

// Larger than any length, angle, speed or time in a world of this scale, and small enough that
// a float keeps it to a fraction of a unit: a value past it is a typing slip, not content.
inline constexpr double kMaxFieldMagnitude = 1e9;

// A JSON number that a float field can take: finite, and no larger than kMaxFieldMagnitude.
inline bool IsFieldNumber(const nlohmann::json& j) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= kMaxFieldMagnitude;
}

inline bool ReadField(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) bool ReadField(const nlohmann::json& j,
                                                                             T& out) {
    if (!j.is_number()) return false;
    if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) return false;
        // A number the field cannot hold (-1 for an unsigned, 3e9 for an int) would wrap silently.
        using Limits = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            if (j.get<uint64_t>() > uint64_t(Limits::max())) return false;
        } else {
            const int64_t v = j.get<int64_t>();
            if (v < int64_t(Limits::min()) || (v > 0 && uint64_t(v) > uint64_t(Limits::max()))) return false;
        }
    } else {
        // 1e308 in a float field would be infinity: a position or a speed nothing can use.
        if (!IsFieldNumber(j)) return false;
    }
    out = j.get<T>();
    return true;
}
template <class T>
requires std::is_enum_v<T>
bool ReadField(const nlohmann::json& j, T& out) {
    if (!j.is_number_integer()) return false;
    out = static_cast<T>(j.get<int>());
    return true;
}
inline bool ReadField(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
template <int N>
bool ReadField(const nlohmann::json& j, glm::vec<N, float, glm::defaultp>& out) {
    if (!j.is_array() || j.size() != size_t(N)) return false;
    glm::vec<N, float, glm::defaultp> v;
    for (int i = 0; i < N; ++i) {
        if (!IsFieldNumber(j[i])) return false;
        v[i] = j[i].get<float>();
    }
    out = v;
    return true;
}
template <class T>
bool ReadField(const nlohmann::json& j, std::vector<T>& out) {
    if (!j.is_array()) return false;
    std::vector<T> values(j.size());
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadField(j[i], values[i])) return false;
    out = std::move(values);
    return true;
}

}  // namespace engine
