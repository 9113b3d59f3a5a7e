// Rigid bodies: gravity, resting contact, velocity changes by their definitions, kinematic
// bodies, frozen axes, and bodies moved by game code.
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

class RigidbodyTest : public PhysicsTest {};

// A fresh fall, a landing and a long rest are checked in turn. Ten steps of 0.02 s under 9.81 give
// about -1.96 in y, so the -1.5 limit leaves slack but still needs real gravity.
TEST_F(RigidbodyTest, ABodyFallsUnderGravityAndComesToRestOnABox) {
    Floor();
    Rigidbody* ball = Ball("Ball", Vec3(0, 3, 0));
    Steps(10);
    EXPECT_LT(ball->Velocity().y, -1.5f);  // falling, not yet landed
    EXPECT_LT(ball->GetTransform().Position().y, 3.f);
    // Now 150 steps, or 3 s, have passed. A free fall of 2.5 units takes about 0.7 s, so over two
    // seconds remain for the ball to settle.
    Steps(140);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(ball->Velocity()), 0.05f);
    // The height is compared with itself after another second, at a tolerance twenty times tighter
    // than before, so slow sinking or jitter shows up even where the first check would let it
    // pass.
    const float rest = ball->GetTransform().Position().y;
    Steps(50);
    EXPECT_NEAR(ball->GetTransform().Position().y, rest, 1e-3f);
}

// One row of the table: the body's settings, a start velocity, an optional action and the velocity
// wanted after a single step.
struct VelocityCase {
    const char* name;
    float mass;
    float drag;
    bool useGravity;
    Vec3 start;
    // Null in the rows that test only drag or gravity, so it must be tested before it is called.
    std::function<void(Rigidbody&)> act;  // before the step
    Vec3 expected;                        // after one step
};

class VelocityDefinitionTest : public PhysicsTest, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(VelocityDefinitionTest, OneStepChangesVelocityAsDefined) {
    const VelocityCase& c = GetParam();
    physics.SetGravity(Vec3(0, -10, 0));
    Rigidbody* body = Ball("Body", Vec3(0, 50, 0));
    body->SetMass(c.mass);
    body->SetDrag(c.drag);
    body->SetUseGravity(c.useGravity);
    body->SetVelocity(c.start);
    if (c.act) c.act(*body);
    Steps(1);
    const Vec3 v = body->Velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
    // Forces and impulses act once; only gravity and drag keep on.
    const Vec3 before = body->Velocity();
    Steps(1);
    const Vec3 after = body->Velocity();
    const Vec3 g = c.useGravity ? Vec3(0, -10, 0) * kStep : Vec3(0.f);
    const Vec3 expectedAfter = (before + g) / (1 + c.drag * kStep);
    EXPECT_NEAR(glm::distance(after, expectedAfter), 0.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, VelocityDefinitionTest,
    ::testing::Values(
        VelocityCase{"Drag", 1, 2.5f, false, Vec3(10, 0, -4), nullptr, Vec3(10, 0, -4) / 1.05f},
        VelocityCase{"Gravity", 3, 0, true, Vec3(1, 0, 0), nullptr, Vec3(1, -0.2f, 0)},
        VelocityCase{"GravityThenDrag", 1, 5, true, Vec3(0.f), nullptr, Vec3(0, -0.2f / 1.1f, 0)},
        VelocityCase{"ForceDependsOnMass", 2, 0, false, Vec3(0.f),
                     [](Rigidbody& b) { b.AddForce(Vec3(100, 0, 0)); }, Vec3(1, 0, 0)},
        VelocityCase{"ForcesAddUp", 2, 0, false, Vec3(0.f),
                     [](Rigidbody& b) {
                         // The mode is left out here and spelled out in the next call, so the row
                         // also pins Force as the default. The second call must add to the first,
                         // not replace it.
                         b.AddForce(Vec3(100, 0, 0));
                         b.AddForce(Vec3(0, 0, -50), ForceMode::Force);
                     },
                     Vec3(1, 0, -0.5f)},
        VelocityCase{"AccelerationIgnoresMass", 5, 0, false, Vec3(0.f),
                     [](Rigidbody& b) { b.AddForce(Vec3(-100, 0, 0), ForceMode::Acceleration); },
                     Vec3(-2, 0, 0)},
        VelocityCase{"ImpulseDependsOnMass", 4, 0, false, Vec3(1, 0, 0),
                     [](Rigidbody& b) { b.AddForce(Vec3(10, 0, 0), ForceMode::Impulse); }, Vec3(3.5f, 0, 0)},
        VelocityCase{"VelocityChangeIgnoresMass", 4, 0, false, Vec3(1, 0, 0),
                     [](Rigidbody& b) { b.AddForce(Vec3(0, 3, 0), ForceMode::VelocityChange); },
                     Vec3(1, 3, 0)},
        VelocityCase{"DragActsOnTheChangedVelocity", 1, 10, false, Vec3(0.f),
                     [](Rigidbody& b) { b.AddForce(Vec3(6, 0, 0), ForceMode::VelocityChange); },
                     Vec3(5, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, AngularDragSlowsTurningByTheSameRule) {
    Rigidbody* body = Ball("Body", Vec3(0, 100, 0));
    body->SetUseGravity(false);
    body->SetAngularDrag(5);
    body->SetAngularVelocity(Vec3(0, 2, 1));
    Steps(3);
    const float k = std::pow(1.f + 5 * kStep, 3.f);
    EXPECT_NEAR(glm::distance(body->AngularVelocity(), Vec3(0, 2, 1) / k), 0.f, 1e-4f);
}

TEST_F(RigidbodyTest, GravityChangedMidRunTakesEffectAtTheNextStep) {
    Rigidbody* body = Ball("Body", Vec3(0, 100, 0));
    Steps(5);
    const float before = body->Velocity().y;
    // Five steps give -0.981, with no drag taken off, so a new body's drag must be zero for this
    // to hold.
    EXPECT_NEAR(before, -9.81f * 5 * kStep, 1e-4f);
    physics.SetGravity(Vec3(2, -30, 0));
    EXPECT_EQ(body->Velocity().y, before);  // nothing happens until the step
    Steps(1);
    // Only the last step uses the new gravity: -0.981 - 0.6 = -1.581. Applying it to the earlier
    // steps as well would give a far larger speed.
    EXPECT_NEAR(body->Velocity().y, before - 30 * kStep, 1e-4f);
    EXPECT_NEAR(body->Velocity().x, 2 * kStep, 1e-5f);
    EXPECT_EQ(physics.Gravity(), Vec3(2, -30, 0));
}

TEST_F(RigidbodyTest, AKinematicBodyStaysPutUnderGravityAndPushesADynamicOne) {
    Floor();
    Rigidbody* crate = Object("Crate", Vec3(2, 0.5f, 0))->AddComponent<Rigidbody>();
    crate->Owner()->AddComponent<BoxCollider>();
    Rigidbody* pusher = Object("Pusher", Vec3(-2, 0.75f, 0))->AddComponent<Rigidbody>();
    pusher->Owner()->AddComponent<BoxCollider>()->SetSize(Vec3(1, 1.5f, 1));
    pusher->SetKinematic(true);
    Steps(25);
    EXPECT_EQ(pusher->GetTransform().Position(), Vec3(-2, 0.75f, 0));
    EXPECT_NEAR(crate->GetTransform().Position().x, 2, 1e-3f);

    // Moved by its transform, 2 units a second, it shoves the crate along.
    for (int i = 0; i < 150; ++i) {
        pusher->GetTransform().Translate(Vec3(2 * kStep, 0, 0));
        Steps(1);
    }
    const Vec3 at = pusher->GetTransform().Position();
    EXPECT_NEAR(at.x, 4, 1e-3f);
    EXPECT_EQ(at.y, 0.75f);
    EXPECT_NEAR(pusher->Velocity().x, 2, 0.05f);  // derived from its motion
    EXPECT_GT(crate->GetTransform().Position().x, at.x + 0.9f);
    EXPECT_LT(crate->GetTransform().Position().x, at.x + 1.2f);

    // Back to dynamic it falls onto the floor; kinematic again, it stops where it is.
    pusher->GetTransform().SetPosition(Vec3(-5, 3, 0));
    pusher->SetKinematic(false);
    Steps(20);
    const float y = pusher->GetTransform().Position().y;
    EXPECT_LT(y, 2.3f);
    pusher->SetKinematic(true);
    pusher->AddForce(Vec3(0, 100, 0), ForceMode::VelocityChange);
    Steps(10);
    EXPECT_EQ(pusher->GetTransform().Position().y, y);
    EXPECT_EQ(pusher->Velocity(), Vec3(0.f));
}

TEST_F(RigidbodyTest, FrozenAxesNeitherMoveNorTurn) {
    Rigidbody* body = Object("Body", Vec3(0, 10, 3))->AddComponent<Rigidbody>();
    body->Owner()->AddComponent<BoxCollider>();
    body->SetConstraints(kFreezePositionZ | kFreezeRotation);
    body->GetTransform().SetRotation(EulerToQuat(Vec3(0, 30, 0)));
    const Quat turned = body->GetTransform().Rotation();
    body->SetVelocity(Vec3(1, 0, 5));
    body->SetAngularVelocity(Vec3(3, 2, 1));
    // Off-centre pushes would turn a free body.
    Box("Wall", Vec3(1.4f, 10.2f, 3), Vec3(0.5f, 0.5f, 4));
    Steps(30);
    const Transform& t = body->GetTransform();
    EXPECT_EQ(t.Position().z, 3.f);
    EXPECT_EQ(t.Rotation(), turned);
    EXPECT_LT(t.Position().y, 9.f);
    EXPECT_EQ(body->Velocity().z, 0.f);
    EXPECT_EQ(body->AngularVelocity(), Vec3(0.f));

    body->SetConstraints(kFreezePositionX | kFreezePositionY);
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(4, 4, 4));
    const Vec3 before = t.Position();
    Steps(5);
    EXPECT_EQ(t.Position().x, before.x);
    EXPECT_EQ(t.Position().y, before.y);
    EXPECT_NEAR(t.Position().z, before.z + 4 * 5 * kStep, 1e-4f);
}

TEST_F(RigidbodyTest, MovingABodysTransformPutsItThereAndKeepsItsVelocity) {
    Rigidbody* body = Ball("Body", Vec3(0, 10, 0));
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(1, 0, 0));
    Steps(5);
    body->GetTransform().SetPosition(Vec3(-20, 4, 2));
    Steps(1);
    EXPECT_NEAR(glm::distance(body->GetTransform().Position(), Vec3(-20 + kStep, 4, 2)), 0.f, 1e-4f);
    EXPECT_EQ(body->Velocity(), Vec3(1, 0, 0));
}

TEST_F(RigidbodyTest, AVelocitySetWhileOutOfTheWorldIsKeptForItsReturn) {
    SceneObject* holder = Object("Holder");
    holder->SetActive(false);
    Rigidbody* body = Ball("Body", Vec3(0, 10, 0));
    body->Owner()->SetParent(holder);
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(0, 0, 2));
    EXPECT_EQ(body->Velocity(), Vec3(0, 0, 2));
    body->AddForce(Vec3(100, 0, 0), ForceMode::VelocityChange);  // nobody to push: dropped
    Steps(3);
    EXPECT_EQ(body->GetTransform().Position(), Vec3(0, 10, 0));
    holder->SetActive(true);
    Steps(1);
    EXPECT_EQ(body->Velocity(), Vec3(0, 0, 2));
    EXPECT_NEAR(body->GetTransform().Position().z, 2 * kStep, 1e-5f);
}

}  // namespace
}  // namespace engine
