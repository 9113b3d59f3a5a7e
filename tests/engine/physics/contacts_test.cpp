// Contact and trigger callbacks: who hears them, with which colliders, in what order, and how
// disabling or destroying a collider ends what it touches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::CallbackLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PhysicsTest;
using ::testing::UnorderedElementsAre;

class ContactsTest : public PhysicsTest {
  protected:
    // A body of two boxes on children: "Foot" below the root, "Head" above it.
    Rigidbody* Walker(const Vec3& position) {
        SceneObject* root = Object("Walker", position);
        Box("Foot", Vec3(0, -0.5f, 0), Vec3(1, 1, 1), root);
        Box("Head", Vec3(0, 1.5f, 0), Vec3(0.5f, 0.5f, 0.5f), root);
        return root->AddComponent<Rigidbody>();
    }
};

TEST_F(ContactsTest, ContactBeginAndEndArriveOnceWithTheRightColliders) {
    BoxCollider* floor = Floor();
    Rigidbody* walker = Walker(Vec3(0, 2, 0));
    CallbackLog* body = Listen(walker->Owner(), "walker");
    CallbackLog* foot = Listen(walker->Owner()->FindChild("Foot"), "foot");
    Listen(floor->Owner(), "floor");
    Steps(100);
    // The side made first hears first; on each side, the collider's object before the body's.
    EXPECT_THAT(TakeCalls(), ElementsAre("floor CollisionEnter Foot", "foot CollisionEnter Floor",
                                         "walker CollisionEnter Floor"));
    ASSERT_EQ(body->enters.size(), 1u);
    const auto& heard = body->enters[0];
    EXPECT_EQ(heard.self->Owner()->Name(), "Foot");
    EXPECT_EQ(heard.other, floor);
    EXPECT_EQ(heard.otherBody, nullptr);
    EXPECT_EQ(heard.otherObject, floor->Owner());
    ASSERT_FALSE(heard.points.empty());
    for (const ContactPoint& p : heard.points) {
        EXPECT_EQ(p.thisCollider, heard.self);
        EXPECT_EQ(p.otherCollider, floor);
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // pushes the walker up
        EXPECT_NEAR(p.point.y, 0, 0.05f);
        EXPECT_LE(p.separation, 0.03f);
    }
    EXPECT_EQ(foot->enters.size(), 1u);

    // Seen from the floor: the floor is this side, the walker the body on the other.
    CallbackLog* floorLog = floor->Owner()->GetComponent<CallbackLog>();
    ASSERT_EQ(floorLog->enters.size(), 1u);
    EXPECT_EQ(floorLog->enters[0].otherBody, walker);
    EXPECT_EQ(floorLog->enters[0].otherObject, walker->Owner());
    EXPECT_NEAR(floorLog->enters[0].points[0].normal.y, -1, 1e-3f);

    walker->GetTransform().SetPosition(Vec3(0, 5, 0));
    Steps(2);
    EXPECT_THAT(TakeCalls(), ElementsAre("floor CollisionExit Foot", "foot CollisionExit Floor",
                                         "walker CollisionExit Floor"));
}

TEST_F(ContactsTest, TwoBodiesTouchingNameEachOthersColliders) {
    Floor();
    Rigidbody* lower = Walker(Vec3(0, 1, 0));
    Rigidbody* upper = Ball("Ball", Vec3(0.1f, 4, 0), 0.3f);
    CallbackLog* log = Listen(upper->Owner(), "ball");
    Steps(80);
    ASSERT_EQ(log->enters.size(), 1u);
    EXPECT_EQ(log->enters[0].other->Owner()->Name(), "Head");
    EXPECT_EQ(log->enters[0].otherBody, lower);
    EXPECT_EQ(log->enters[0].otherObject, lower->Owner());
}

TEST_F(ContactsTest, TriggerEnterStayAndExitArriveInOrderOncePerOverlap) {
    BoxCollider* gate = Box("Gate", Vec3(0, 0, 0), Vec3(1, 4, 4));
    gate->SetTrigger(true);
    Listen(gate->Owner(), "gate");
    Rigidbody* ball = Ball("Ball", Vec3(-3, 0, 0), 0.25f);
    Listen(ball->Owner(), "ball");
    ball->SetUseGravity(false);
    ball->SetVelocity(Vec3(5, 0, 0));
    // Through the gate and back again: two overlaps.
    Steps(60);
    ball->SetVelocity(Vec3(-5, 0, 0));
    Steps(60);
    const std::vector<std::string> all = TakeCalls();
    std::vector<std::string> gateCalls, ballCalls;
    for (const std::string& c : all)
        (c.rfind("gate", 0) == 0 ? gateCalls : ballCalls).push_back(c);
    // Collapse the stays to check the order, counting them.
    auto collapse = [](const std::vector<std::string>& calls, int& stays) {
        std::vector<std::string> out;
        stays = 0;
        for (const std::string& c : calls) {
            const bool stay = c.find("Stay") != std::string::npos;
            stays += stay;
            if (!stay || out.empty() || out.back() != c) out.push_back(c);
        }
        return out;
    };
    int gateStays = 0, ballStays = 0;
    EXPECT_THAT(collapse(gateCalls, gateStays),
                ElementsAre("gate TriggerEnter Ball", "gate TriggerStay Ball", "gate TriggerExit Ball",
                            "gate TriggerEnter Ball", "gate TriggerStay Ball", "gate TriggerExit Ball"));
    EXPECT_THAT(collapse(ballCalls, ballStays),
                ElementsAre("ball TriggerEnter Gate", "ball TriggerStay Gate", "ball TriggerExit Gate",
                            "ball TriggerEnter Gate", "ball TriggerStay Gate", "ball TriggerExit Gate"));
    // 1.5 units of overlap at 0.1 a step, twice: one enter and then a stay every step.
    EXPECT_NEAR(gateStays, 2 * 14, 2);
    EXPECT_EQ(gateStays, ballStays);
    // Triggers push nothing.
    EXPECT_NEAR(ball->Velocity().x, -5, 1e-4f);
}

TEST_F(ContactsTest, TriggersOnABodyAndStaticTriggersNeedABodyOnOneSide) {
    BoxCollider* zone = Box("Zone", Vec3(0, 4, 0), Vec3(2, 2, 2));
    zone->SetTrigger(true);
    Listen(zone->Owner(), "zone");
    Box("Rock", Vec3(0, 0, 0), Vec3(1, 1, 1));  // static inside a static trigger: nothing
    // A trigger carried by a body reports to the body's object too, naming itself.
    Rigidbody* carrier = Object("Carrier", Vec3(0, 10, 0))->AddComponent<Rigidbody>();
    carrier->SetUseGravity(false);
    BoxCollider* sensor = Box("Sensor", Vec3(0, -1, 0), Vec3(0.5f, 0.5f, 0.5f), carrier->Owner());
    sensor->SetTrigger(true);
    Listen(carrier->Owner(), "carrier");
    EXPECT_EQ(sensor->AttachedRigidbody(), carrier);
    Steps(3);
    EXPECT_THAT(TakeCalls(), IsEmpty());
    carrier->GetTransform().SetPosition(Vec3(0, 1, 0));  // the sensor reaches the rock
    Steps(1);
    EXPECT_THAT(TakeCalls(), ElementsAre("carrier TriggerEnter Rock"));
    carrier->GetTransform().SetPosition(Vec3(0, 5, 0));  // the sensor leaves the rock, enters the zone
    Steps(1);
    EXPECT_THAT(TakeCalls(), ElementsAre("carrier TriggerExit Rock", "zone TriggerEnter Sensor",
                                         "carrier TriggerEnter Zone"));
}

struct EndCase {
    const char* name;
    // Ends the overlap of "Ball" (a body) with the trigger "Gate" and the contact with "Floor".
    std::function<void(World&, SceneObject* ball, SceneObject* gate, SceneObject* floor)> end;
    std::vector<std::string> expected;
};

class EndingTest : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingTest, DisablingOrDestroyingEndsContactsAndOverlapsWithCallbacks) {
    BoxCollider* floor = Floor();
    BoxCollider* gate = Box("Gate", Vec3(0, 0.5f, 0), Vec3(3, 3, 3));
    gate->SetTrigger(true);
    Rigidbody* ball = Ball("Ball", Vec3(0, 0.5f, 0));
    Listen(floor->Owner(), "floor");
    Listen(gate->Owner(), "gate");
    Listen(ball->Owner(), "ball");
    Steps(3);
    TakeCalls();
    GetParam().end(world, ball->Owner(), gate->Owner(), floor->Owner());
    Steps(3);
    std::vector<std::string> calls = TakeCalls();
    std::erase_if(calls, [](const std::string& c) { return c.find("Stay") != std::string::npos; });
    EXPECT_THAT(calls, ::testing::UnorderedElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingTest,
    ::testing::Values(
        EndCase{"DisableTheBallsCollider",
                [](World&, SceneObject* ball, SceneObject*, SceneObject*) {
                    ball->GetComponent<Collider>()->SetEnabled(false);
                },
                {"ball CollisionExit Floor", "floor CollisionExit Ball", "ball TriggerExit Gate",
                 "gate TriggerExit Ball"}},
        EndCase{"DisableTheTrigger",
                [](World&, SceneObject*, SceneObject* gate, SceneObject*) {
                    gate->GetComponent<Collider>()->SetEnabled(false);
                },
                {"ball TriggerExit Gate", "gate TriggerExit Ball"}},
        // The collider goes before the listener added after it, so that one still hears.
        EndCase{"DeactivateTheFloor",
                [](World&, SceneObject*, SceneObject*, SceneObject* floor) { floor->SetActive(false); },
                {"ball CollisionExit Floor", "floor CollisionExit Ball"}},
        EndCase{"DestroyTheBall",
                [](World& w, SceneObject* ball, SceneObject*, SceneObject*) { w.Destroy(ball); },
                {"ball CollisionExit Floor", "floor CollisionExit Ball", "ball TriggerExit Gate",
                 "gate TriggerExit Ball"}},
        EndCase{"DestroyTheTriggerComponent",
                [](World& w, SceneObject*, SceneObject* gate, SceneObject*) {
                    w.Destroy(gate->GetComponent<Collider>());
                },
                {"ball TriggerExit Gate", "gate TriggerExit Ball"}},
        EndCase{"RemoveTheBallsBody",  // the sphere stays, static, touching nothing that moves
                [](World& w, SceneObject* ball, SceneObject*, SceneObject*) {
                    w.Destroy(ball->GetComponent<Rigidbody>());
                },
                {"ball CollisionExit Floor", "floor CollisionExit Ball", "ball TriggerExit Gate",
                 "gate TriggerExit Ball"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, AHandlerThatDisablesItsTriggerHearsOneEnterAndItsExit) {
    BoxCollider* gate = Box("Gate", Vec3(0, 0, 0), Vec3(1, 4, 4));
    gate->SetTrigger(true);
    CallbackLog* log = Listen(gate->Owner(), "gate");
    log->react = [gate](const std::string& hook, Collider&) {
        if (hook == "TriggerEnter") gate->SetEnabled(false);
    };
    // Two colliders of one body enter in the same step.
    Rigidbody* pair = Object("Pair", Vec3(-2, 0, 0))->AddComponent<Rigidbody>();
    pair->SetUseGravity(false);
    Box("Upper", Vec3(0, 0.5f, 0), Vec3(0.5f, 0.5f, 0.5f), pair->Owner());
    Box("Lower", Vec3(0, -0.5f, 0), Vec3(0.5f, 0.5f, 0.5f), pair->Owner());
    Listen(pair->Owner(), "pair");
    pair->SetVelocity(Vec3(10, 0, 0));
    Steps(30);
    // The gate's handler ran first and closed the gate before the pair heard anything, so the
    // pair hears nothing at all, and the gate the exit owed for its one enter.
    EXPECT_THAT(TakeCalls(), ElementsAre("gate TriggerEnter Upper", "gate TriggerExit Upper"));

    // Armed again, the gate is newer than the pair, which now hears first: its enter is
    // followed by the exit that closing the gate causes.
    gate->SetEnabled(true);
    pair->GetTransform().SetPosition(Vec3(-2, 0, 0));
    Steps(30);
    EXPECT_THAT(TakeCalls(), ElementsAre("pair TriggerEnter Gate", "gate TriggerEnter Upper",
                                         "pair TriggerExit Gate", "gate TriggerExit Upper"));
}

TEST_F(ContactsTest, AnExitHandlerThatEndsOtherPairsLeavesNoExitOwedUnheard) {
    // The ball leaves two gates at once; the first gate's exit handler switches off the rock,
    // which ends the rock's own overlap in the middle of the ball's exits.
    auto gate = [this](const std::string& name, float x) {
        BoxCollider* g = Box(name, Vec3(x, 0, 0), Vec3(1, 1, 1));
        g->SetTrigger(true);
        return Listen(g->Owner(), name);
    };
    CallbackLog* first = gate("first", -0.4f);
    gate("second", 0.4f);
    gate("third", 10);
    Rigidbody* ball = Ball("Ball", Vec3(0, 0, 0), 0.3f);
    ball->SetUseGravity(false);
    Rigidbody* rock = Ball("Rock", Vec3(10, 0, 0), 0.3f);
    rock->SetUseGravity(false);
    Steps();
    EXPECT_THAT(TakeCalls(), UnorderedElementsAre("first TriggerEnter Ball", "second TriggerEnter Ball",
                                                  "third TriggerEnter Rock"));
    first->react = [rock](const std::string& hook, Collider&) {
        if (hook == "TriggerExit") rock->Owner()->GetComponent<SphereCollider>()->SetEnabled(false);
    };
    ball->Owner()->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("first TriggerExit Ball", "third TriggerExit Rock", "second TriggerExit Ball"));
    Steps(3);
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(ContactsTest, ObjectsAboutToBeDestroyedStopStartingOverlaps) {
    // A pick-up that destroys itself on the first touch is not taken twice within the frame.
    BoxCollider* coin = Box("Coin", Vec3(0, 0, 0), Vec3(1, 1, 1));
    coin->SetTrigger(true);
    CallbackLog* log = Listen(coin->Owner(), "coin");
    log->react = [this, coin](const std::string& hook, Collider&) {
        if (hook == "TriggerEnter") world.Destroy(coin->Owner());
    };
    Rigidbody* pair = Object("Pair", Vec3(-1.5f, 0, 0))->AddComponent<Rigidbody>();
    pair->SetUseGravity(false);
    Box("A", Vec3(0, 0.2f, 0), Vec3(0.5f, 0.3f, 0.5f), pair->Owner());
    Box("B", Vec3(0.3f, -0.2f, 0), Vec3(0.5f, 0.3f, 0.5f), pair->Owner());
    pair->SetVelocity(Vec3(20, 0, 0));
    world.Tick(0.1);  // five steps in one frame
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("coin TriggerEnter", 0) == 0; }),
              1);
    EXPECT_EQ(world.Find("Coin"), nullptr);
}

TEST_F(ContactsTest, LayersThatDoNotCollideNeitherTouchNorTrigger) {
    world.Layers().Define(12, "Ghost");
    ASSERT_TRUE(physics.SetLayerCollision("Ghost", "Default", false));
    EXPECT_FALSE(physics.LayersCollide(12, 0));
    EXPECT_TRUE(physics.LayersCollide(12, 12));
    EXPECT_FALSE(physics.SetLayerCollision("Ghost", "Nowhere", false));
    Floor();
    Rigidbody* ghost = Ball("Ghost", Vec3(0, 1, 0));
    ghost->Owner()->SetLayer(12);
    Rigidbody* solid = Ball("Solid", Vec3(3, 1, 0));
    Steps(60);
    EXPECT_LT(ghost->GetTransform().Position().y, -2.f);  // fell through
    EXPECT_NEAR(solid->GetTransform().Position().y, 0.5f, 0.02f);
    // Back on a colliding layer, it lands on the next floor down.
    Box("Basement", Vec3(0, -30, 0), Vec3(10, 1, 10));
    ghost->Owner()->SetLayer(0);
    Steps(150);
    EXPECT_NEAR(ghost->GetTransform().Position().y, -29, 0.05f);
    // The matrix changed mid-run: the solid ball drops through the floor at once.
    physics.SetLayerCollision(0, 0, false);
    Steps(20);
    EXPECT_LT(solid->GetTransform().Position().y, 0.f);
}

}  // namespace
}  // namespace engine
