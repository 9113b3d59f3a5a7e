// The physics of a world: one per world, stepped by scaled time, surviving scene loads and
// going away with the world or its holder without leaving anything dangling.
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::CallbackLog;
using testing::PhysicsTest;

class PhysicsWorldTest : public PhysicsTest {};

TEST_F(PhysicsWorldTest, EachWorldHasOneOfItsOwn) {
    EXPECT_EQ(&Physics::Of(world), &physics);
    EXPECT_EQ(Physics::Find(world), &physics);
    EXPECT_EQ(&Physics::Current(), &physics);
    World other;
    EXPECT_EQ(Physics::Find(other), nullptr);
    Physics& second = Physics::Of(other);
    EXPECT_NE(&second, &physics);
    second.SetGravity(Vec3(0, -1, 0));
    EXPECT_EQ(physics.Gravity(), Vec3(0, -9.81f, 0));
}

TEST_F(PhysicsWorldTest, StepsFollowScaledTime) {
    Rigidbody* ball = Ball("Ball", Vec3(0, 100, 0));
    world.Time().SetTimeScale(0.4f);
    for (int i = 0; i < 60; ++i)
        world.Tick(1.0 / 60);  // a second of real time: 0.4 s of game time, 20 steps
    EXPECT_NEAR(ball->Velocity().y, -9.81f * 0.4f, 1e-3f);
    world.Time().SetTimeScale(1);
    world.Tick(0.1);  // a long frame catches up with several steps
    EXPECT_NEAR(ball->Velocity().y, -9.81f * 0.5f, 1e-3f);
}

TEST_F(PhysicsWorldTest, ItOutlivesSceneLoadsAndServesTheNextScene) {
    world.Resources().AddTemplate("Yard", nlohmann::json::parse(R"([{"name": "Ground"}])"));
    Floor();
    Rigidbody* ball = Ball("Ball", Vec3(0, 1, 0));
    Listen(ball->Owner(), "ball");
    Steps(30);
    ASSERT_TRUE(world.LoadScene("Yard"));
    EXPECT_EQ(Physics::Find(world), &physics);
    Floor();
    Rigidbody* next = Ball("Next", Vec3(0, 1, 0));
    Steps(60);
    EXPECT_NEAR(next->GetTransform().Position().y, 0.5f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.collider->AttachedRigidbody(), next);
}

TEST_F(PhysicsWorldTest, LosingItsHolderLeavesCollidersForTheNextOne) {
    Floor();
    Rigidbody* ball = Ball("Ball", Vec3(0, 0.5f, 0));
    Steps(5);
    world.Destroy(world.Find("Physics"));
    Steps(1);
    EXPECT_EQ(Physics::Find(world), nullptr);
    const float y = ball->GetTransform().Position().y;
    Steps(10);  // no physics, nothing moves
    EXPECT_EQ(ball->GetTransform().Position().y, y);
    // The next one takes in everything alive.
    Physics& again = Physics::Of(world);
    RaycastHit hit;
    ASSERT_TRUE(again.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.collider->AttachedRigidbody(), ball);
    Steps(10);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST(PhysicsTeardown, AWorldGoesDownWithBodiesInContactAndListenersStillLive) {
    // Run under the sanitizers: the order of teardown must leave nothing dangling, whichever of
    // physics and colliders the world destroys first.
    std::vector<std::string> calls;
    {
        World world;
        SceneObject* early = world.CreateObject("Early");
        world.DontDestroyOnLoad(early);
        early->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);  // persistent, before the physics
        auto* log = early->AddComponent<CallbackLog>();
        log->out = &calls;
        for (int i = 0; i < 3; ++i) {
            SceneObject* o = world.CreateObject("Ball");
            o->GetTransform().SetPosition(Vec3(float(i), 1, 0));
            o->AddComponent<SphereCollider>();
            o->AddComponent<Rigidbody>();
            o->AddComponent<CallbackLog>()->out = &calls;
        }
        for (int i = 0; i < 50; ++i)
            world.Tick(0.02);
    }
    EXPECT_FALSE(calls.empty());
}

}  // namespace
}  // namespace engine
