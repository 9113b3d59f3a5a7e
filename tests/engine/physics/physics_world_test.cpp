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
    EXPECT_EQ(&world.Service<Physics>(), &physics);
    EXPECT_EQ(world.FindService<Physics>(), &physics);
    World other;
    EXPECT_EQ(other.FindService<Physics>(), nullptr);
    Physics& second = other.Service<Physics>();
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
    EXPECT_EQ(world.FindService<Physics>(), &physics);
    Floor();
    Rigidbody* next = Ball("Next", Vec3(0, 1, 0));
    Steps(60);
    EXPECT_NEAR(next->GetTransform().Position().y, 0.5f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.collider->AttachedRigidbody(), next);
}

TEST(PhysicsCreation, CollidersBuiltBeforeThePhysicsExistsAreTakenIn) {
    // A template's colliders wake while their tree is built, before anything asked for the
    // physics: the first collider makes it, and it must take in the whole tree.
    World world;
    world.Resources().AddTemplate("Yard", nlohmann::json::parse(R"({"name": "Yard", "children": [
        {"name": "Floor", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}],
         "transform": {"position": [0, -0.5, 0]}},
        {"name": "Ball", "transform": {"position": [0, 3, 0]},
         "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}]})"));
    RegisterPhysicsComponents(world.Registry());
    EXPECT_EQ(world.FindService<Physics>(), nullptr);
    SceneObject* yard = world.Instantiate("Yard");
    ASSERT_NE(yard, nullptr);
    Physics* physics = world.FindService<Physics>();
    ASSERT_NE(physics, nullptr);
    legrace::testing::CheckPhysicsSyncs(*physics);
    for (int i = 0; i < 120; ++i)
        world.Tick(1.0 / 60);
    EXPECT_NEAR(yard->FindChild("Ball")->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST(PhysicsTeardown, AWorldGoesDownWithBodiesInContactAndListenersStillLive) {
    // Run under the sanitizers: the order of teardown must leave nothing dangling, whichever of
    // physics and colliders the world destroys first.
    std::vector<std::string> calls;
    {
        World world;
        SceneObject* early = world.CreateObject("Early");
        world.DontDestroyOnLoad(early);
        early->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));  // persistent, before the physics
        auto* log = early->AddComponent<CallbackLog>();
        log->out = &calls;
        for (int i = 0; i < 3; ++i) {
            SceneObject* o = world.CreateObject("Ball");
            o->GetTransform().SetPosition(Vec3(float(i), 1, 0));
            o->AddComponent<SphereCollider>();
            o->AddComponent<Rigidbody>();
            o->AddComponent<CallbackLog>()->out = &calls;
        }
        legrace::testing::CheckPhysicsSyncs(world.Service<Physics>());
        for (int i = 0; i < 50; ++i)
            world.Tick(0.02);
    }
    EXPECT_FALSE(calls.empty());
}

}  // namespace
}  // namespace engine
