#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <ostream>

namespace glm {
// Readable failures.
inline std::ostream& operator<<(std::ostream& out, const vec3& v) {
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace glm

namespace engine {
namespace {

const Vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
    if (glm::distance(actual, expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// Two quaternions are the same rotation when they turn every axis the same way.
::testing::AssertionResult SameRotation(const Quat& a, const Quat& b, float tol = 1e-3f) {
    for (const Vec3& axis : {kX, kY, kZ})
        if (glm::distance(a * axis, b * axis) > tol)
            return ::testing::AssertionFailure()
                   << "turns " << axis << " to " << a * axis << ", not " << b * axis;
    return ::testing::AssertionSuccess();
}

struct TurnCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

TEST(Rotations, EulerAnglesAreDegreesAppliedZThenXThenYLeftHandedYUp) {
    const TurnCase cases[] = {
        {{0, 90, 0}, kZ, kX},    // turning right about +Y brings forward to +X
        {{0, -90, 0}, kZ, -kX},  //
        {{90, 0, 0}, kZ, -kY},   // pitching about +X brings forward down
        {{0, 0, 90}, kX, kY},    // rolling about +Z brings right up
        {{0, 180, 0}, kZ, -kZ},  //
        {{90, 90, 0}, kZ, -kY},  // X before Y: Y first would give +X
        {{0, 90, 90}, kX, kY},   // Z before Y: Y first would give -Z
        {{90, 0, 90}, kX, kZ},   // Z before X: X first would give +Y
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(EulerToQuat(c.euler) * c.input, c.expected)) << "euler " << c.euler;
    EXPECT_TRUE(SameRotation(AngleAxis(90, kY), EulerToQuat({0, 90, 0})));
    EXPECT_TRUE(
        SameRotation(AngleAxis(30, {0, 2, 0}), EulerToQuat({0, 30, 0})));  // the axis need not be unit
}

TEST(Rotations, QuaternionToEulerGivesTheAnglesBackInZeroTo360) {
    const std::pair<Vec3, Vec3> cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 200, -45}, {330, 200, 315}},
        {{0, 0, 0}, {0, 0, 0}},
        {{45, -90, 0}, {45, 270, 0}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{80, 10, 170}, {80, 10, 170}},
        {{-1e-4f, 0, 0}, {359.9999f, 0, 0}},
    };
    for (const auto& [in, out] : cases) {
        const Vec3 back = QuatToEuler(EulerToQuat(in));
        EXPECT_TRUE(Near(back, out, 2e-3f)) << "euler " << in;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
    }
}

TEST(Rotations, EulerRoundTripsKeepTheRotationEvenLookingStraightUpOrDown) {
    const Vec3 cases[] = {{90, 30, 20}, {-90, 10, 50}, {270, 0, 45},   {89.99f, 15, 25}, {-89.99f, 100, -60},
                          {180, 0, 0},  {0, 180, 180}, {135, 45, 270}, {33, 66, 99},     {-170, -80, 10}};
    for (const Vec3& e : cases) {
        const Quat q = EulerToQuat(e);
        EXPECT_TRUE(SameRotation(EulerToQuat(QuatToEuler(q)), q)) << "euler " << e;
        EXPECT_TRUE(SameRotation(EulerToQuat(QuatToEuler(-q)), q)) << "negated quaternion " << e;
    }
}

struct LookCase {
    Vec3 forward, up;
    Vec3 expectedUp;  // where local +Y ends up
};

TEST(Rotations, LookRotationMapsForwardAndKeepsUpAsCloseAsItCan) {
    const LookCase cases[] = {
        {kX, kY, kY},
        {-kZ, kY, kY},
        {kZ, kX, kX},                                     // a rolled up hint
        {{3, 0, 4}, kY, kY},                              // forward need not be unit
        {{1, 1, 0}, kY, glm::normalize(Vec3(-1, 1, 0))},  // up bends away from forward
        {{0, 0, 2}, {0, 5, 0}, kY},                       // nor up
        {{0, -1, 1}, kY, glm::normalize(Vec3(0, 1, 1))},  //
    };
    for (const auto& c : cases) {
        const Quat q = LookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
        EXPECT_TRUE(Near(q * kZ, glm::normalize(c.forward))) << "forward " << c.forward;
        EXPECT_TRUE(Near(q * kY, c.expectedUp)) << "forward " << c.forward << " up " << c.up;
    }
    // Up parallel to forward: forward is still honoured, with some valid up.
    for (const Vec3& f : {kY, -kY * 3.f, kZ}) {
        const Vec3 up = f == kZ ? kZ : kY;
        const Quat q = LookRotation(f, up);
        EXPECT_NEAR(glm::length(q), 1.f, 1e-5f);
        EXPECT_TRUE(Near(q * kZ, glm::normalize(f))) << "forward " << f;
        EXPECT_NEAR(glm::dot(q * kY, glm::normalize(f)), 0.f, 1e-4f);
    }
    // A rotation's own forward and up give it back.
    for (const Vec3& e : {Vec3(10, 20, 30), Vec3(-60, 135, 5), Vec3(0, 270, 0)}) {
        const Quat q = EulerToQuat(e);
        EXPECT_TRUE(SameRotation(LookRotation(q * kZ, q * kY), q)) << "euler " << e;
    }
}

TEST(Rotations, AZeroForwardLooksNowhereAndGivesTheIdentity) {
    for (const Vec3& f : {Vec3(0), Vec3(1e-8f, 0, 0)}) {
        const Quat q = LookRotation(f);
        EXPECT_EQ(q.w, 1.f);
        EXPECT_EQ(q.x, 0.f);
        EXPECT_EQ(q.y, 0.f);
        EXPECT_EQ(q.z, 0.f);
    }
}

}  // namespace
}  // namespace engine
