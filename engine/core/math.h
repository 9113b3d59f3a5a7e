#pragma once
// Rotation conventions of the engine: left-handed, Y up; Euler angles in degrees applied
// Z first, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

Quat EulerToQuat(const Vec3& degrees);
// Angles in [0, 360).
Vec3 QuatToEuler(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Maps local +Z onto forward, keeping local +Y as close to up as possible; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline constexpr Quat kIdentityRotation{1.f, 0.f, 0.f, 0.f};

}  // namespace engine
