#include "engine/core/math.h"

#include <cmath>

namespace engine {
namespace {

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.f);
    if (d < 0) d += 360.f;
    // fmod of a tiny negative rounds up to exactly 360.
    if (d >= 360.f) d -= 360.f;
    return d;
}

}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

namespace {

// A turn about a basis axis, as AngleAxis makes it: normalising such an axis changes nothing,
// and most placed things lean by exactly zero, whose sine and cosine need no call.
Quat AboutBasis(float degrees, const Vec3& axis) {
    if (degrees == 0.f && !std::signbit(degrees)) return Quat(1.f, 0.f, 0.f, 0.f);
    return glm::angleAxis(glm::radians(degrees), axis);
}

}  // namespace

Quat EulerToQuat(const Vec3& degrees) {
    return AboutBasis(degrees.y, {0, 1, 0}) * AboutBasis(degrees.x, {1, 0, 0}) *
           AboutBasis(degrees.z, {0, 0, 1});
}

Vec3 QuatToEuler(const Quat& q) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sx = glm::clamp(-m[2][1], -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis; put it all on Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return kIdentityRotation;
    const Vec3 f = forward / len;
    Vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Up parallel to forward: any perpendicular will do; pick one deterministically.
        right = glm::cross(std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, -1), f);
    }
    right = glm::normalize(right);
    const Vec3 u = glm::cross(f, right);
    glm::mat3 m(right, u, f);
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
