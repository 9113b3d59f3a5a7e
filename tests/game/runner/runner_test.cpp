#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/physics/collision_listener.h"
#include "game/runner/ai_ctrl.h"
#include "tests/game/runner/runner_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class RunnerTest : public testing::RunnerFixture {};

TEST_F(RunnerTest, AStrokeGivesLegsWhoseLengthSetsTheSpeed) {
    struct Case {
        float strokeLength, capsuleHeight, speed;
    };
    for (const Case& c : {Case{4.615f, 3.f, 10.996f}, Case{8.f, 5.2f, 12.f}, Case{2.f, 1.3f, 4.765f}}) {
        engine::SceneObject* runner = MakeRunner("Player1");
        const engine::Points stroke = Stroke(c.strokeLength);
        View(runner)->SetLegs(&stroke);
        for (engine::SceneObject* point : {View(runner)->RightPoint, View(runner)->LeftPoint}) {
            auto* capsule = point->GetComponent<engine::CapsuleCollider>();
            ASSERT_NE(capsule, nullptr);
            EXPECT_NEAR(capsule->Height(), c.capsuleHeight, 2e-3) << c.strokeLength;
            EXPECT_EQ(capsule->Direction(), 0);
        }
        EXPECT_NEAR(Move(runner)->LegSpeed(), c.speed, 2e-3) << c.strokeLength;
        world_.Destroy(runner);
        RunFrames(1);
    }
}

TEST_F(RunnerTest, TheLeftLegIsTheStrokeTurnedHalfATurn) {
    engine::SceneObject* runner = MakeRunner("Player1");
    const engine::Points down = {{0, 0, 3}, {0, -4, 3}};
    View(runner)->SetLegs(&down);
    auto* right = View(runner)->RightPoint->GetComponent<engine::CapsuleCollider>();
    auto* left = View(runner)->LeftPoint->GetComponent<engine::CapsuleCollider>();
    // Straight down: the right leg hangs below the hub, the left one points up; each is a
    // capsule shorter than its diameter, so a ball of half the leg's height.
    EXPECT_LT(right->Center().y, -0.5f);
    EXPECT_GT(left->Center().y, 0.5f);
    EXPECT_NEAR(right->Radius(), 1.3f, 2e-3);
    EXPECT_LT(right->Height(), 2 * right->Radius());
}

TEST_F(RunnerTest, AOnePointStrokeKeepsTheLegsAndReplaysTheGrow) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);
    const engine::Points stroke = Stroke(4);
    view->SetLegs(&stroke);
    // Lets the first grow finish, so that the scale of 0.3 seen after the tap can come only from a
    // restart.
    RunSeconds(0.5);
    // A two-point stroke makes one segment. Its pointer is kept to prove later that the tap did
    // not rebuild the legs.
    ASSERT_EQ(view->RightPoint->ChildCount(), 1u);
    engine::SceneObject* segment = view->RightPoint->Child(0);
    // Turns the hub away from its rest pose, otherwise the identity check below would pass even if
    // the tap reset nothing.
    view->LegCenter->GetTransform().SetLocalEulerAngles({0, 0, 70});

    const engine::Points tap = {{1, 1, 5}};
    view->SetLegs(&tap);
    EXPECT_EQ(view->RightPoint->Child(0), segment);
    EXPECT_NEAR(glm::length(view->LegCenter->GetTransform().Rotation() - engine::kIdentityRotation), 0, 1e-5);
    EXPECT_NEAR(view->LegCenter->GetTransform().LocalScale().x, 0.3f, 1e-5);
    // The grow runs from 0.3 to 1 and is still under way after 0.2 seconds, but complete after
    // 0.4.
    RunSeconds(0.2);
    const float midway = view->LegCenter->GetTransform().LocalScale().x;
    EXPECT_GT(midway, 0.3f);
    EXPECT_LT(midway, 1.f);
    RunSeconds(0.2);
    EXPECT_FLOAT_EQ(view->LegCenter->GetTransform().LocalScale().x, 1.f);
}

TEST_F(RunnerTest, WithoutLegsARunnerOnlyFalls) {
    BuildTrack();
    engine::SceneObject* runner = MakeRunner("Player1", {0, 3, 0});
    // Movement is switched on here, so staying near x = 0 is due to the lack of legs and not to a
    // disabled component.
    Move(runner)->SetEnabled(true);
    const engine::Quat hub = View(runner)->LegCenter->GetTransform().Rotation();
    RunSeconds(2);
    const Vec3 p = runner->GetTransform().Position();
    EXPECT_NEAR(p.x, 0, 0.05);
    EXPECT_LT(p.y, 1.f);  // came down onto the ground on its body
    EXPECT_EQ(View(runner)->LegCenter->GetTransform().Rotation(), hub);
}

TEST_F(RunnerTest, AGoodLegClimbsTheStepAndCrossesTheGap) {
    BuildTrack();
    engine::SceneObject* runner = MakeRunner("Player1");
    const engine::Points stroke = Stroke(4.615f);
    View(runner)->SetLegs(&stroke);
    Move(runner)->SetEnabled(true);
    // Over flat ground the hub bobs between the legs' reach and where the body would touch.
    float lowest = 1e9f;
    // Ticks by hand instead of using RunSeconds, because the lowest height has to be sampled in
    // each frame. A fall into the gap could be hidden by looking at the end position alone.
    for (int i = 0; i < 60 * 5; ++i) {
        world_.Tick(1.0 / 60.0);
        lowest = std::min(lowest, runner->GetTransform().Position().y);
    }
    const Vec3 p = runner->GetTransform().Position();
    // The target is x = 37. At close to 11 units per second, five seconds allow about 55 units,
    // which leaves room for time lost at the step and the gap.
    EXPECT_GT(p.x, kGapTo + 10) << "stuck at x " << p.x;
    EXPECT_GT(lowest, -0.5f) << "fell through";
    EXPECT_GT(p.y, 0.5f);
}

TEST_F(RunnerTest, TheLegsTurnTopForwardAtTheirRateInGameTime) {
    struct Case {
        const char* what;
        float timeScale, rotMultiple, degrees;
    };
    // 0.2 s of real time at 250 degrees per second.
    const Case cases[] = {
        {"running", 1, 1, 50},
        {"while the player draws", 0.4f, 1, 20},
        {"accelerated", 1, 2, 100},
        {"both legs jammed", 1, 0.1f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // High above any ground: nothing touches the legs, so nothing changes the multiple.
        engine::SceneObject* runner = MakeRunner("Player1", {0, 50, 0});
        const engine::Points stroke = Stroke(4.615f);
        View(runner)->SetLegs(&stroke);
        Move(runner)->SetEnabled(true);
        Move(runner)->RotMultiple = c.rotMultiple;
        world_.Time().SetTimeScale(c.timeScale);
        // Twelve frames at 60 per second are the 0.2 seconds of real time behind the expected
        // angles. With the time scale at 0.4 they hold 0.08 seconds of game time, so 250 * 0.08 =
        // 20 degrees.
        RunFrames(12);
        // The spoke that started pointing forward (+x) has swung down: the top of the wheel
        // moves the way the race runs.
        const Vec3 spoke = View(runner)->LegCenter->GetTransform().LocalRotation() * Vec3(1, 0, 0);
        // A negative angle means the forward spoke went down. The largest turn here is 100
        // degrees, so atan2 does not wrap past 180 and the comparison stays direct.
        EXPECT_NEAR(std::atan2(spoke.y, spoke.x) * 180 / std::numbers::pi, -c.degrees, 0.01);
        // The world is shared by the cases, so the normal time scale is restored before the next
        // one.
        world_.Time().SetTimeScale(1);
        world_.Destroy(runner);
        RunFrames(1);
    }
}

TEST_F(RunnerTest, TheLegsLiftTheRunnerUpAStepTallerThanItsBody) {
    // A 2-unit step: only legs that turn top-forward plant on its edge and lever the hub up.
    BuildBoxes({testing::TrackBox{-6, 8, 0}, testing::TrackBox{8, 60, 2}});
    engine::SceneObject* runner = MakeRunner("Player1");
    const engine::Points stroke = Stroke(4.615f);
    View(runner)->SetLegs(&stroke);
    Move(runner)->SetEnabled(true);
    RunSeconds(5);
    const Vec3 p = runner->GetTransform().Position();
    // The step's face is at x = 8, so x beyond 30 together with a height above 2 means the runner
    // got on top and kept going.
    EXPECT_GT(p.x, 30.f) << "stuck at the step";
    EXPECT_GT(p.y, 2.f);
}

TEST_F(RunnerTest, TheMultiplesApplyAfterTheSpeedCap) {
    struct Case {
        const char* what;
        float strokeLength, rotMultiple, speedMultiple, vx;
    };
    // The order of the operations shows in the first two rows. A stroke of 8 is capped to 12 and
    // then doubled to 24, and 10.996 doubles to 21.992; capping last would turn both into 12. A
    // SpeedMultiple of 0 wins over a doubled RotMultiple.
    const Case cases[] = {
        {"accelerated past the cap", 8, 2, 1, 24},
        {"accelerated below the cap", 4.615f, 2, 1, 21.992f},
        {"jammed", 8, 0.1f, 1, 1.2f},
        {"in a drop zone", 8, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting 50 units up keeps ground contacts from altering the multiples or the forward
        // velocity during the three frames.
        engine::SceneObject* runner = MakeRunner("Player1", {0, 50, 0});
        const engine::Points stroke = Stroke(c.strokeLength);
        View(runner)->SetLegs(&stroke);
        PlayerMove* move = Move(runner);
        move->SetEnabled(true);
        move->IsAcc = true;
        move->RotMultiple = c.rotMultiple;
        move->SpeedMultiple = c.speedMultiple;
        RunFrames(3);
        EXPECT_NEAR(Body(runner)->Velocity().x, c.vx, 5e-3);
        EXPECT_EQ(Body(runner)->Velocity().z, 0);
        world_.Destroy(runner);
        RunFrames(1);
    }
}

TEST_F(RunnerTest, ARacingRunnerReportsItsPositionEveryFrame) {
    struct Spy {
        std::vector<engine::SceneObject*> reported;
        void On(int32_t, const engine::EventArgs& a) { reported.push_back(a.Object(0)); }
    } spy;
    engine::SceneObject* runner = MakeRunner("Player1", {0, 50, 0});
    Subscribe(EventID::PlayerPosChange, &spy, &Spy::On);
    RunFrames(3);
    EXPECT_TRUE(spy.reported.empty()) << "reports before the race";
    // From the start of the race, legs or not.
    Move(runner)->SetEnabled(true);
    RunFrames(4);
    // Four frames must give exactly four reports, and each must carry this runner as its first
    // argument.
    EXPECT_EQ(spy.reported, std::vector<engine::SceneObject*>(4, runner));
    const engine::Points stroke = Stroke(4.615f);
    View(runner)->SetLegs(&stroke);
    RunFrames(2);
    EXPECT_EQ(spy.reported.size(), 6u);
    Move(runner)->SetEnabled(false);
    RunFrames(3);
    EXPECT_EQ(spy.reported.size(), 6u);
    // The subscription refers to the local spy, so it has to end before the spy goes out of scope.
    Unsubscribe(EventID::PlayerPosChange, &spy, &Spy::On);
}

TEST_F(RunnerTest, ADropZoneStopsTheRunnerWhileItsLegsSpin) {
    BuildTrack();
    engine::SceneObject* runner = MakeRunner("Player1");
    const engine::Points stroke = Stroke(4.615f);
    View(runner)->SetLegs(&stroke);
    Move(runner)->SetEnabled(true);
    RunSeconds(1);
    Move(runner)->SpeedMultiple = 0;
    // Half a second lets the runner come to rest before its position is taken as the reference.
    RunSeconds(0.5);
    const float x = runner->GetTransform().Position().x;
    const engine::Quat before = View(runner)->LegCenter->GetTransform().Rotation();
    RunSeconds(1);
    EXPECT_NEAR(runner->GetTransform().Position().x, x, 0.05);
    // A full second at 250 degrees per second is not a whole turn, so the hub cannot have come
    // back to the same rotation by chance.
    EXPECT_NE(View(runner)->LegCenter->GetTransform().Rotation(), before);
}

TEST_F(RunnerTest, BothLegsJammedSlowTheRunnerToATenth) {
    engine::SceneObject* runner = MakeRunner("Player1");
    const engine::Points stroke = Stroke(4.615f);
    View(runner)->SetLegs(&stroke);
    PlayerMove* move = Move(runner);
    // Feeds a contact on one leg's capsule straight to the handler, with no physics step. The
    // collision holds a span over the local contact, so it is valid only during this call.
    auto touch = [&](engine::SceneObject* point) {
        engine::ContactPoint contact;
        contact.thisCollider = point->GetComponent<engine::CapsuleCollider>();
        engine::Collision collision;
        collision.thisCollider = contact.thisCollider;
        collision.contacts = std::span<const engine::ContactPoint>(&contact, 1);
        move->OnCollisionEnter(collision);
    };
    touch(View(runner)->RightPoint);
    touch(View(runner)->RightPoint);
    EXPECT_EQ(move->RotMultiple, 1);  // the same leg twice is one leg
    touch(View(runner)->LeftPoint);
    EXPECT_FLOAT_EQ(move->RotMultiple, 0.1f);
    // An empty collision is enough to end the jam: the exit restores the multiple to 1 without
    // needing to know which leg let go.
    move->OnCollisionExit({});
    EXPECT_EQ(move->RotMultiple, 1);

    move->IsAcc = true;  // an accelerator keeps its own multiple
    move->RotMultiple = 2;
    touch(View(runner)->RightPoint);
    touch(View(runner)->LeftPoint);
    move->OnCollisionExit({});
    EXPECT_EQ(move->RotMultiple, 2);
}

TEST_F(RunnerTest, TheWinnerRushesInLowGravityAndTheLoserCoastsToAStop) {
    engine::SceneObject* winner = MakeRunner("Player1");
    engine::SceneObject* loser = MakeRunner("Player2", {0, 1.5f, 10});
    GameMgr* mgr = GameMgr::Instance();
    Send(EventID::MatchStart);
    EXPECT_TRUE(Move(winner)->Enabled());
    EXPECT_TRUE(Move(loser)->Enabled());
    EXPECT_FALSE(Body(winner)->IsKinematic());

    mgr->SetWinPlayer(winner);
    SendArgs(EventID::PlayerWin, winner);
    EXPECT_TRUE(Move(winner)->Rushing);
    EXPECT_EQ(world_.Service<engine::Physics>().Gravity(), Vec3(0, -8, 0));
    RunFrames(2);
    EXPECT_GT(Body(winner)->Velocity().x, 20.f);  // 2500 to 2699 on a body of mass 100

    SendArgs(EventID::MatchEnd, loser);
    RunSeconds(0.25);
    const float midway = Move(loser)->SpeedMultiple;
    EXPECT_GT(midway, 0.f);
    EXPECT_LT(midway, 1.f);
    RunSeconds(0.35);
    EXPECT_FLOAT_EQ(Move(loser)->SpeedMultiple, 0.f);
    EXPECT_FLOAT_EQ(Move(winner)->SpeedMultiple, 1.f);

    Send(EventID::StartSettle);
    EXPECT_FALSE(Move(winner)->Enabled());
    EXPECT_TRUE(Body(winner)->IsKinematic());

    SendArgs(EventID::LoadScene, false);
    EXPECT_EQ(world_.Service<engine::Physics>().Gravity(), Vec3(0, -30, 0));
    EXPECT_FALSE(Move(winner)->Rushing);
    EXPECT_EQ(Move(loser)->SpeedMultiple, 1.f);
}

TEST_F(RunnerTest, TheComputerRunnerStaysStillOnAGoldLevel) {
    engine::SceneObject* computer = MakeRunner("Player2");
    // The level is what makes the difference. In the test before this one, the same event enables
    // a runner named Player2 with no level set.
    GameMgr::Instance()->GetPlayerData().SetLevel(10);
    Send(EventID::MatchStart);
    EXPECT_FALSE(Move(computer)->Enabled());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

class ComputerRunnerTest : public testing::RunnerFixture {
  protected:
    // Builds the computer runner's legs from one group, the way the view does for a random pick.
    static void UseGroup(engine::SceneObject* runner, int group, engine::World& world) {
        // Seed the draw of the group: the view picks k in 1..8 with the world's generator.
        for (uint32_t seed = 0;; ++seed) {
            // Tries seeds in turn until the first draw is the wanted group. Range excludes its
            // upper bound, hence the + 1.
            world.Random().Seed(seed);
            if (world.Random().Range(1, PlayerView::kLegGroups + 1) == group) {
                // The trial draw used up the first number, so the same seed is set again and the
                // view's own draw repeats it.
                world.Random().Seed(seed);
                break;
            }
        }
        View(runner)->SetRamdomLeg();
    }
};

TEST_F(ComputerRunnerTest, EveryReadyMadeLegCrossesTheTestTrack) {
    BuildTrack();
    for (int group = 1; group <= PlayerView::kLegGroups; ++group) {
        SCOPED_TRACE("Leg" + std::to_string(group));
        engine::SceneObject* runner = MakeRunner("Player2");
        UseGroup(runner, group, world_);
        // Stops the test if the group gave no usable legs, since a runner without them would look
        // merely stuck on the track.
        ASSERT_GT(Move(runner)->LegLength(), 0.5f);
        Move(runner)->SetEnabled(true);
        float lowest = 1e9f;
        for (int i = 0; i < 60 * 9; ++i) {
            world_.Tick(1.0 / 60.0);
            lowest = std::min(lowest, runner->GetTransform().Position().y);
        }
        EXPECT_GT(runner->GetTransform().Position().x, kGapTo + 5);
        EXPECT_GT(lowest, -0.5f);
        world_.Destroy(runner);
        RunFrames(1);
    }
}

TEST_F(ComputerRunnerTest, ChangesLegsEveryFiveToTwelveSecondsOfGameTime) {
    engine::SceneObject* runner = MakeRunner("Player2");
    auto* ai = runner->AddComponent<AICtrl>();
    PlayerView* view = View(runner);
    ASSERT_GT(view->RightPoint->ChildCount(), 0u);  // legs at once when enabled
    EXPECT_GE(ai->currentTime, 5.f);
    EXPECT_LE(ai->currentTime, 12.f);

    // At this scale the 80 real seconds below are 32 seconds of game time. With at most 12 between
    // changes, that still guarantees the two changes asserted afterwards.
    world_.Time().SetTimeScale(0.4f);  // a player drawing slows the timer too
    std::vector<double> changes;
    engine::SceneObject* first = view->RightPoint->Child(0);
    // A Ref reads as null once its object is destroyed, so a new segment counts as a change even
    // if it reuses the old one's address.
    engine::Ref<engine::SceneObject> current = first;
    for (int i = 0; i < 60 * 80; ++i) {
        world_.Tick(1.0 / 60.0);
        engine::SceneObject* now = view->RightPoint->ChildCount() ? view->RightPoint->Child(0) : nullptr;
        if (now && now != current.Get()) {
            changes.push_back(world_.Time().Time());
            current = now;
        }
    }
    ASSERT_GE(changes.size(), 2u);
    // The first interval is measured from time 0, when the runner got its first legs. The 0.05
    // margin covers changes that land on a frame boundary.
    double previous = 0;
    for (double t : changes) {
        EXPECT_GE(t - previous, 5.0 - 0.05);
        EXPECT_LE(t - previous, 12.0 + 0.05);
        previous = t;
    }
}

}  // namespace
}  // namespace game
