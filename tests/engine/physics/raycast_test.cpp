// Ray casts: the nearest hit's point, normal and collider, length limits, triggers and layers.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

// Places colliders with the shared fixture's helpers and casts rays at them directly through
// `physics`. No test here ticks the world, so each answer depends on the transforms and collider
// settings as they stand at the call. Single tests cover a full hit record, layer masks and edits
// between casts, while a table of rays runs against one scene that is built afresh for each row.
class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, ARayStraightDownHitsTheTopOfABoxAtTheRightPoint) {
    // Spans x 2..4, y 0..2 and z -3..-1. The ray comes down off centre, so returning the box's
    // centre instead of the real hit point would fail; from y 100 to the top at 2 gives the
    // distance 98.
    BoxCollider* box = Box("Block", Vec3(3, 1, -2), Vec3(2, 2, 2));
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vec3(3.5f, 100, -1.75f), Vec3(0, -1, 0), &hit));
    EXPECT_NEAR(hit.point.x, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 2.f, 1e-4f);
    EXPECT_NEAR(hit.point.z, -1.75f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
    EXPECT_NEAR(hit.distance, 98.f, 1e-3f);
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.Body(), nullptr);
}

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    TriggerQuery triggers;
    const char* expected;  // name of the collider's object, or nullptr for a miss
    // Compared only on a hit; rows that expect a miss leave it at 0.
    float expectedY;
};

class RayCaseTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
  protected:
    RayCaseTest() {
        Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        Box("Crate", Vec3(5, 1, 0), Vec3(2, 2, 2));
        Box("Mist", Vec3(-5, 2, 0), Vec3(2, 2, 2))->SetTrigger(true);
        SceneObject* tilted = Object("Tilted", Vec3(0, 0, 6));
        tilted->GetTransform().SetLocalScale(Vec3(1, 3, 1));
        tilted->GetTransform().SetLocalEulerAngles(Vec3(0, 45, 0));
        tilted->AddComponent<BoxCollider>()->SetCenter(Vec3(0, 0.5f, 0));  // spans y 0..3
        // A body's colliders are found in its compound.
        Rigidbody* body = Object("Cart", Vec3(-5, 6, 6))->AddComponent<Rigidbody>();
        body->SetKinematic(true);
        Box("Wheel", Vec3(0, -1, 0), Vec3(1, 1, 1), body->Owner());
        Box("Roof", Vec3(0, 1, 0), Vec3(1, 1, 1), body->Owner());
    }
};

TEST_P(RayCaseTest, FindsTheNearestColliderAlongTheRay) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool got =
        physics.Raycast(c.origin, c.direction, &hit, c.maxDistance, kDefaultRaycastLayers, c.triggers);
    // A miss ends here, before `hit` is read.
    if (!c.expected) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->Owner()->Name(), c.expected);
    EXPECT_NEAR(hit.point.y, c.expectedY, 1e-4f);
}

// The crate's top at y 2 is 48 below the origin at 50, so a limit of 47 misses and 48.01 reaches
// it. `FromInsideUp` starts in the middle of the ground and expects a miss: a collider is not hit
// from within. The direction of length 3 must still find the ground, and a zero direction must
// report nothing.
INSTANTIATE_TEST_SUITE_P(
    Rays, RayCaseTest,
    ::testing::Values(
        RayCase{"Ground", Vec3(0, 50, 0), Vec3(0, -3, 0), kUnlimited, TriggerQuery::Hit, "Ground", 0},
        RayCase{"NearerOfTwo", Vec3(5, 50, 0), Vec3(0, -1, 0), kUnlimited, TriggerQuery::Hit, "Crate", 2},
        RayCase{"TooShort", Vec3(5, 50, 0), Vec3(0, -1, 0), 47.f, TriggerQuery::Hit, nullptr, 0},
        RayCase{"JustLongEnough", Vec3(5, 50, 0), Vec3(0, -1, 0), 48.01f, TriggerQuery::Hit, "Crate", 2},
        RayCase{"FromInsideUp", Vec3(0, -0.5f, 0), Vec3(0, 1, 0), kUnlimited, TriggerQuery::Hit, nullptr, 0},
        RayCase{"TriggerHit", Vec3(-5, 50, 0), Vec3(0, -1, 0), kUnlimited, TriggerQuery::Hit, "Mist", 3},
        RayCase{"TriggerIgnored", Vec3(-5, 50, 0), Vec3(0, -1, 0), kUnlimited, TriggerQuery::Ignore, "Ground",
                0},
        RayCase{"ScaledTurnedBox", Vec3(0.6f, 50, 6), Vec3(0, -1, 0), kUnlimited, TriggerQuery::Hit, "Tilted",
                3},
        RayCase{"MissesTurnedCorner", Vec3(0.6f, 50, 6.6f), Vec3(0, -1, 0), kUnlimited, TriggerQuery::Hit,
                "Ground", 0},
        RayCase{"BodyChildFromAbove", Vec3(-5, 50, 6), Vec3(0, -1, 0), kUnlimited, TriggerQuery::Hit, "Roof",
                7.5f},
        RayCase{"BodyChildFromBelow", Vec3(-5, 4, 6), Vec3(0, 1, 0), kUnlimited, TriggerQuery::Hit, "Wheel",
                4.5f},
        RayCase{"Sideways", Vec3(-30, 1, 0), Vec3(1, 0, 0), kUnlimited, TriggerQuery::Ignore, "Crate", 1},
        RayCase{"ZeroDirection", Vec3(0, 50, 0), Vec3(0.f), kUnlimited, TriggerQuery::Hit, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, LayerMasksLeaveOutLayers) {
    Box("Low", Vec3(0, 0, 0), Vec3(1, 1, 1));
    BoxCollider* high = Box("High", Vec3(0, 5, 0), Vec3(1, 1, 1));
    high->Owner()->SetLayer(2);  // "Ignore Raycast"
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vec3(0, 50, 0), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.collider->Owner()->Name(), "Low");
    ASSERT_TRUE(physics.Raycast(Vec3(0, 50, 0), Vec3(0, -1, 0), &hit, kUnlimited, kAllLayers));
    EXPECT_EQ(hit.collider, high);
    // Bit n of the mask stands for layer n; neither box is on layer 7.
    EXPECT_FALSE(physics.Raycast(Vec3(0, 50, 0), Vec3(0, -1, 0), &hit, kUnlimited, 1u << 7));
}

TEST_F(RaycastTest, RaysSeeCollidersWhereTheSceneHasThemWithoutAStep) {
    BoxCollider* box = Box("Block", Vec3(0, 0, 0), Vec3(1, 1, 1));
    RaycastHit hit;
    EXPECT_TRUE(physics.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
    box->GetTransform().SetPosition(Vec3(10, 2, 0));
    EXPECT_FALSE(physics.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
    ASSERT_TRUE(physics.Raycast(Vec3(10, 10, 0), Vec3(0, -1, 0), &hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    box->SetSize(Vec3(1, 3, 1));
    ASSERT_TRUE(physics.Raycast(Vec3(10, 10, 0), Vec3(0, -1, 0), &hit));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
    box->SetEnabled(false);
    EXPECT_FALSE(physics.Raycast(Vec3(10, 10, 0), Vec3(0, -1, 0), &hit));
}

// New static colliders reach Bullet at the next sync, in an order of their own: whatever
// happens to one before then, a ray finds exactly the colliders that are there.
TEST_F(RaycastTest, ARayFindsWhatBecameOfCollidersChangedBeforeTheyReachedBullet) {
    struct Case {
        const char* what;
        std::function<void(BoxCollider&)> change;
        bool hit[2];  // in the frame of the change and the next
        float top;    // y of the hit
    };
    const Case cases[] = {
        {"left alone", [](BoxCollider&) {}, {true, true}, 1},
        // Destroying takes effect at the end of the frame.
        {"destroyed", [&](BoxCollider& c) { world.Destroy(c.Owner()); }, {true, false}, 1},
        {"made inactive", [](BoxCollider& c) { c.Owner()->SetActive(false); }, {false, false}, 0},
        {"made inactive and active again",
         [](BoxCollider& c) {
             c.Owner()->SetActive(false);
             c.Owner()->SetActive(true);
         },
         {true, true},
         1},
        {"resized", [](BoxCollider& c) { c.SetSize(Vec3(2, 4, 2)); }, {true, true}, 2},
        {"moved up",
         [](BoxCollider& c) { c.Owner()->GetTransform().SetPosition(Vec3(0, 3, 0)); },
         {true, true},
         4},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i)
            Box("Neighbour", Vec3(float(i + 2) * 3, 0, 0), Vec3(1, 1, 1));
        BoxCollider* box = Box("Box", Vec3(0, 0, 0), Vec3(2, 2, 2));
        c.change(*box);
        for (int frame = 0; frame < 2; ++frame) {
            RaycastHit hit;
            const bool got = physics.Raycast(Vec3(0.2f, 50, 0.1f), Vec3(0, -1, 0), &hit);
            EXPECT_EQ(got, c.hit[frame]) << c.what << ", frame " << frame;
            if (got && c.hit[frame]) {
                EXPECT_NEAR(hit.point.y, c.top, 1e-4f) << c.what << ", frame " << frame;
            }
            Steps();
        }
        for (SceneObject* root : world.RootObjects())
            world.Destroy(root);
        Steps();
    }
}

}  // namespace
}  // namespace engine
