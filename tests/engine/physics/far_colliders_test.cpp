// Static colliders that game code moves every frame (conveyor slats, sweeping arms) reach Bullet
// only when a body could meet them. What bodies feel, hear and hit must not show it: not in a
// contact, a trigger, a ray, or a single bit of where the bodies end up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::CallbackLog;
using testing::PhysicsTest;

constexpr float kStep = 0.02f;

// Carries its children towards +x, each wrapping back by `wrap` once it has gone that far.
class Slide : public Component {
  public:
    float speed = 1.5f;
    float wrap = 6;

  protected:
    void Update() override {
        const float dt = GetWorld().Time().DeltaTime();
        for (size_t i = 0; i < Owner()->ChildCount(); ++i) {
            Transform& t = Owner()->Child(i)->GetTransform();
            Vec3 p = t.LocalPosition() + Vec3(speed * dt, 0, 0);
            if (p.x > wrap) p.x -= wrap;
            t.SetLocalPosition(p);
        }
    }
};

class Turn : public Component {
  public:
    float degreesPerSecond = 100;

  protected:
    void Update() override {
        GetTransform().Rotate(Vec3(0, 1, 0), degreesPerSecond * GetWorld().Time().DeltaTime());
    }
};

// Bobs up and down, as a hazard that rises out of the floor.
class Bob : public Component {
  public:
    float time = 0;

  protected:
    void Update() override {
        time += GetWorld().Time().DeltaTime();
        Vec3 p = GetTransform().LocalPosition();
        p.y = 0.6f * std::sin(time * 3.f);
        GetTransform().SetLocalPosition(p);
    }
};

// Drives a body along +x each step, as the game's runners are driven; a kinematic one is moved
// by its transform.
class Drive : public Component {
  public:
    float speed = 10;

  protected:
    void FixedUpdate() override {
        auto* body = Owner()->GetComponent<Rigidbody>();
        if (body->IsKinematic()) {
            GetTransform().SetPosition(GetTransform().Position() + Vec3(speed * kStep, 0, 0));
        } else {
            body->SetVelocity(Vec3(speed, body->Velocity().y, 0));
        }
    }
};

// A track of two lanes, each a long floor with conveyors, sweeping arms and bobbing hazard
// triggers along it, and what runs on it: a driven body carrying a trigger well ahead of
// itself, and a kinematic body on the other lane.
struct Race {
    // Before the world, which reports the contacts it ends while it is torn down.
    std::vector<std::string> calls;
    World world;
    Physics& physics;
    std::vector<Rigidbody*> bodies;

    explicit Race(bool defer) : physics(world.Service<Physics>()) {
        legrace::testing::CheckPhysicsSyncs(physics);
        physics.SetDeferFarColliders(defer);
        physics.SetGravity(Vec3(0, -30, 0));
        for (float lane : {0.f, 10.f}) {
            Box("Floor", Vec3(75, -0.5f, lane), Vec3(160, 1, 4));
            for (float x = 15; x < 150; x += 25) {
                SceneObject* conveyor = Object("Conveyor", Vec3(x, 0, lane));
                conveyor->AddComponent<Slide>();
                for (int i = 0; i < 6; ++i)
                    Box("Slat", Vec3(float(i) + 0.5f, 0.075f, 0), Vec3(0.94f, 0.15f, 3.8f), conveyor);
                SceneObject* hub = Object("Hub", Vec3(x + 12, 0, lane));
                hub->AddComponent<Turn>()->degreesPerSecond = x < 80 ? 100.f : -240.f;
                Box("Arm", Vec3(0, 0.55f, 0), Vec3(0.3f, 0.3f, 3.6f), hub);
                Box("Post", Vec3(0, 0.6f, 0), Vec3(0.5f, 1.2f, 0.5f), hub);
                BoxCollider* fire = Box("Fire", Vec3(x + 20, 0, lane), Vec3(0.5f, 0.4f, 4));
                fire->SetTrigger(true);
                fire->Owner()->AddComponent<Bob>();
                Listen(fire->Owner(), "fire");
            }
        }
        // Beside the posts, in the arms' sweep.
        SceneObject* runner = Object("Runner", Vec3(1, 0.6f, 1));
        runner->AddComponent<SphereCollider>()->SetRadius(0.5f);
        auto* body = runner->AddComponent<Rigidbody>();
        body->SetConstraints(kFreezeRotation | kFreezePositionZ);
        runner->AddComponent<Drive>()->speed = 11;
        Listen(runner, "runner");
        BoxCollider* sensor = Box("Sensor", Vec3(7, 0, 0), Vec3(1, 1, 1), runner);
        sensor->SetTrigger(true);
        bodies.push_back(body);

        SceneObject* ghost = Object("Ghost", Vec3(1, 0.8f, 11));
        ghost->AddComponent<BoxCollider>()->SetSize(Vec3(1, 1, 1));
        auto* kinematic = ghost->AddComponent<Rigidbody>();
        kinematic->SetKinematic(true);
        ghost->AddComponent<Drive>()->speed = 8;
        Listen(ghost, "ghost");
        bodies.push_back(kinematic);
    }

    SceneObject* Object(const std::string& name, const Vec3& position, SceneObject* parent = nullptr) {
        return testing::MakeObject(world, name, position, parent);
    }
    BoxCollider* Box(const std::string& name, const Vec3& position, const Vec3& size,
                     SceneObject* parent = nullptr) {
        return testing::MakeBox(world, name, position, size, parent);
    }
    void Listen(SceneObject* o, const std::string& label) {
        auto* log = o->AddComponent<CallbackLog>();
        log->label = label;
        log->out = &calls;
    }

    // Every body's pose after every frame, and every callback, in order. The frames are not
    // a whole number of steps, so some frames move things without a step and some step twice.
    std::vector<std::string> Run(int frames) {
        std::vector<std::string> out;
        for (int f = 0; f < frames; ++f) {
            if (f == 300) {
                // Game code puts the runner back by a check point, among colliders that moved
                // far from it, and drops a new body ahead of it.
                bodies[0]->GetTransform().SetPosition(Vec3(38, 1.5f, 1));
                SceneObject* block = Object("Block", Vec3(66, 2, 0));
                block->AddComponent<BoxCollider>()->SetSize(Vec3(0.8f, 0.8f, 0.8f));
                bodies.push_back(block->AddComponent<Rigidbody>());
                Listen(block, "block");
            }
            world.Tick(1.0 / 60);
            for (std::string& call : calls)
                out.push_back(std::to_string(f) + " " + call);
            calls.clear();
            for (Rigidbody* b : bodies) {
                const Vec3 p = b->GetTransform().Position();
                const Vec3 v = b->Velocity();
                char line[160];
                std::snprintf(line, sizeof line, "%d %s %a %a %a %a %a", f, b->Owner()->Name().c_str(), p.x,
                              p.y, p.z, v.x, v.y);
                out.push_back(line);
            }
        }
        return out;
    }
};

TEST(FarColliders, ABodyCannotTellWhetherFarMovesWaited) {
    Race eager(false), lazy(true);
    const std::vector<std::string> expected = eager.Run(900);
    const std::vector<std::string> got = lazy.Run(900);
    // The runner meets slats, arms and hazards on the way, and its far-carried sensor too.
    EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("runner CollisionEnter Slat")));
    EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("runner CollisionEnter Arm")));
    EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("fire TriggerEnter Sensor")));
    EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("fire TriggerEnter Ghost")));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "line " << i;
}

class FarCollidersTest : public PhysicsTest {
  protected:
    // A slat sliding fast along x every frame, 100 away from the only body.
    FarCollidersTest() {
        SceneObject* body = Object("Body", Vec3(0, 0.5f, 0));
        body->AddComponent<SphereCollider>();
        body->AddComponent<Rigidbody>()->SetUseGravity(false);
        conveyor = Object("Conveyor", Vec3(100, 0, 0));
        Slide* slide = conveyor->AddComponent<Slide>();
        slide->speed = 20;
        slide->wrap = 1000;
        slat = Box("Slat", Vec3(0, 0, 0), Vec3(4, 0.2f, 1), conveyor);
    }
    float SlatX() const { return slat->Owner()->GetTransform().Position().x; }
    SceneObject* conveyor;
    BoxCollider* slat;
};

TEST_F(FarCollidersTest, RaysHitAFarMovingColliderWhereItIsNow) {
    Steps(100);
    const float x = SlatX();
    ASSERT_GT(x, 130.f);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Vec3(x, 10, 0), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.collider, slat);
    EXPECT_NEAR(hit.point.y, 0.1f, 1e-5f);
    EXPECT_FALSE(physics.Raycast(Vec3(100, 10, 0), Vec3(0, -1, 0), &hit));
}

TEST_F(FarCollidersTest, ABodyPutNextToAFarMovingColliderMeetsItThereAndNowhereElse) {
    Steps(100);
    // Put down on the slat's top where it was before it moved...
    Rigidbody* where = Ball("Where", Vec3(100, 0.59f, 0));
    CallbackLog* there = Listen(where->Owner(), "where");
    Steps(20);
    EXPECT_TRUE(there->enters.empty());
    EXPECT_LT(where->GetTransform().Position().y, 0.f);
    // ...and where it is now.
    CallbackLog* onto = Listen(Ball("Onto", Vec3(SlatX(), 0.59f, 0))->Owner(), "onto");
    Steps(2);
    ASSERT_FALSE(onto->enters.empty());
    EXPECT_EQ(onto->enters[0].other, slat);
}

// A moving collider given a new parent may now belong to a body: that must not wait, far from
// the bodies or near them, however many of its moves went by before, nor may an earlier new
// parent of another object hide it.
TEST_F(FarCollidersTest, AMovingColliderGivenANewParentJoinsTheBodyAboveAtOnce) {
    // Near the only body, creeping along.
    SceneObject* nearConveyor = Object("NearConveyor", Vec3(1.5f, 0, 0));
    nearConveyor->AddComponent<Slide>()->speed = 0.05f;
    BoxCollider* nearSlat = Box("NearSlat", Vec3(0, 0, 0), Vec3(0.5f, 0.2f, 0.5f), nearConveyor);
    struct Case {
        const char* name;
        BoxCollider* moving;
        SceneObject* from;
    };
    for (const Case& c : {Case{"far", slat, conveyor}, Case{"near", nearSlat, nearConveyor}}) {
        for (bool otherMovedFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (otherMovedFirst ? ", after another object got a new parent" : ""));
            SceneObject* carrier = Object("Carrier", Vec3(-300, 0, 0));
            carrier->AddComponent<Rigidbody>()->SetUseGravity(false);
            Steps(20);
            ASSERT_EQ(c.moving->AttachedRigidbody(), nullptr);
            if (otherMovedFirst) {
                Object("Loose")->SetParent(c.from);
                Steps(5);
            }
            const Vec3 at = c.moving->Owner()->GetTransform().Position();
            SceneObject* holder = Object("Holder", at, carrier);
            c.moving->Owner()->SetParent(holder);
            Steps(1);
            EXPECT_EQ(c.moving->AttachedRigidbody(), carrier->GetComponent<Rigidbody>());
            c.moving->Owner()->SetParent(c.from);
            world.Destroy(carrier);
            Steps(1);
            EXPECT_EQ(c.moving->AttachedRigidbody(), nullptr);
        }
    }
}

}  // namespace
}  // namespace engine
