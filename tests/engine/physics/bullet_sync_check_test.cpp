// The sync's checking mode: whatever the simulation holds that no longer matches the scene is
// reported, naming the collider or body and what differs. Each case makes one thing stale by
// hand, as a cache that kept something it should have read again would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/bullet_world.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using physics_internal::BodyState;
using physics_internal::BulletWorld;
using physics_internal::ColliderState;
using ::testing::HasSubstr;

class SyncCheckTest : public testing::PhysicsTest {
  public:
    SyncCheckTest() {
        physics.CheckEverySync([this](const std::string& difference) { reports.push_back(difference); });
        physics.SetGravity(Vec3(0.f));
        wall = Box("Wall", Vec3(4, 0, 0), Vec3(1, 2, 2));
        body = Object("Body", Vec3(0, 0, 0))->AddComponent<Rigidbody>();
        leg = Box("Leg", Vec3(0, -1, 0), Vec3(0.2f, 1, 0.2f), body->Owner());
    }
    static ColliderState& Of(const Collider& c) { return *BulletWorld::StateOf(c); }
    static BodyState& Of(const Rigidbody& rb) { return *BulletWorld::StateOf(rb); }

    std::vector<std::string> reports;
    BoxCollider* wall = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* leg = nullptr;
    Physics& Simulation() { return physics; }
};

struct StaleCase {
    const char* name;
    const char* expected;  // who and what, as the report says it
    std::function<void(SyncCheckTest&)> stale;
};

const btTransform kShift(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0));

const StaleCase kCases[] = {
    {"StaticPose", "on /Wall: pose:",
     [](SyncCheckTest& t) {
         ColliderState& cs = t.Of(*t.wall);
         cs.object->setWorldTransform(cs.object->getWorldTransform() * kShift);
     }},
    {"StaticBounds", "on /Wall: bounds:",
     [](SyncCheckTest& t) { t.Of(*t.wall).object->getBroadphaseHandle()->m_aabbMax += btVector3(1, 0, 0); }},
    {"ShapeSize", "on /Wall: shape's extent:",
     [](SyncCheckTest& t) { t.Of(*t.wall).shape->setLocalScaling(btVector3(2, 1, 1)); }},
    {"Layer", "on /Wall: layer:", [](SyncCheckTest& t) { t.Of(*t.wall).layer = 5; }},
    {"TriggerFlag", "on /Wall: isTrigger:", [](SyncCheckTest& t) { t.Of(*t.wall).trigger = true; }},
    {"Registration",
     "on /Wall: registration:", [](SyncCheckTest& t) { t.Simulation().Internal().Unregister(*t.wall); }},
    {"MemberPose", "on /Body/Leg: pose within its body:",
     [](SyncCheckTest& t) {
         ColliderState& cs = t.Of(*t.leg);
         btCompoundShape& compound = *cs.body->compound;
         compound.updateChildTransform(cs.memberIndex, compound.getChildTransform(cs.memberIndex) * kShift);
     }},
    {"BodyPose", "Rigidbody on /Body: pose:",
     [](SyncCheckTest& t) {
         btRigidBody& b = *t.Of(*t.body).body;
         b.setWorldTransform(b.getWorldTransform() * kShift);
     }},
    {"BodyMass", "Rigidbody on /Body: mass:", [](SyncCheckTest& t) { t.Of(*t.body).mass = 7; }},
    {"BodyKinematic",
     "Rigidbody on /Body: isKinematic:", [](SyncCheckTest& t) { t.Of(*t.body).kinematic = true; }},
};

TEST_F(SyncCheckTest, AWorldKeptUpToDateHasNothingToReport) {
    // Everything the cases below make stale, done through the scene.
    Steps(2);
    wall->GetTransform().SetPosition(Vec3(5, 0, 0));
    wall->SetSize(Vec3(1, 3, 2));
    wall->Owner()->SetLayer(3);
    leg->GetTransform().SetLocalRotation(EulerToQuat(Vec3(0, 0, 30)));
    body->SetMass(7);
    body->GetTransform().SetPosition(Vec3(0, 1, 0));
    Steps(2);
    body->SetKinematic(true);
    wall->SetTrigger(true);
    Steps(2);
    EXPECT_THAT(reports, ::testing::IsEmpty());
}

class SyncCheckCases : public SyncCheckTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(SyncCheckCases, AStaleValueIsReportedByWhoAndWhat) {
    Steps(2);
    ASSERT_THAT(reports, ::testing::IsEmpty());
    GetParam().stale(*this);
    physics.SyncTransforms();
    EXPECT_THAT(reports, ::testing::Contains(HasSubstr(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(Stale, SyncCheckCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
