#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/physics.h"
#include "engine/render/animation.h"
#include "engine/ui/world_panel.h"
#include "game/core/check_positions.h"
#include "game/core/core_registration.h"
#include "game/elements/acc.h"
#include "game/runner/ai_ctrl.h"
#include "game/runner/player_move.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "tests/game/flow/commands/flow_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class MatchSetupTest : public testing::FlowFixture {
  protected:
    bool Shown(UIPanel* panel) { return panel && panel->IsShown(); }
    template <class T>
    T* Panel() {
        return UIManager::Instance()->GetPanel<T>();
    }
    bool MotionOn(engine::SceneObject* r) { return r->GetComponent<PlayerMove>()->Enabled(); }
    bool Idling(engine::SceneObject* r) { return r->GetComponent<engine::Animation>()->Enabled(); }
    // The count-down's first beat has passed: the computer runner is dressed and the start armed.
    void PressStart() {
        Send(EventID::MatchPre);
        RunSeconds(1.1);
    }
    void StartRace() {
        PressStart();
        Draw(GoodStroke());
        ASSERT_TRUE(RunUntilSent(EventID::MatchStart, 0.5));
    }
    // The accelerators put in the scene itself (the track's own are inside its pieces).
    std::vector<engine::SceneObject*> LooseAccelerators() {
        std::vector<engine::SceneObject*> found;
        for (engine::SceneObject* root : world_.RootObjects())
            if (root->GetComponent<Acc>() && !root->IsDestroyPending()) found.push_back(root);
        return found;
    }
    size_t GoldsLaid() {
        engine::SceneObject* lane = Lane("Player1");
        engine::SceneObject* golds = lane ? lane->FindChild("Golds") : nullptr;
        return golds ? golds->ChildCount() : 0;
    }
};

TEST_F(MatchSetupTest, ALevelLoadBuildsBothLanesPutsTheRunnersAtTheirStartsAndOpensTheHomeScreen) {
    StartAt(1);
    ASSERT_NE(P1(), nullptr);
    ASSERT_NE(P2(), nullptr);
    EXPECT_EQ(world_.ActiveScene().Name(), "Map");
    EXPECT_FALSE(Pieces("Player1").empty());
    EXPECT_EQ(Pieces("Player1"), Pieces("Player2"));
    EXPECT_EQ(Lane("Player2")->GetTransform().Position().z, 10.f);
    for (const char* id : {"Player1", "Player2"}) {
        SCOPED_TRACE(id);
        engine::SceneObject* runner = Mgr().GetPlayer(id);
        const Vec3 start = Builder().GetStartPos(id);
        EXPECT_LT(glm::distance(runner->GetTransform().Position(), start), 1e-4f);
        EXPECT_EQ(world_.Service<CheckPositions>().GetCheckPos(id),
                  start + Vec3(0, CheckPositions::kAboveCheckPoint, 0));
        EXPECT_EQ(LegSegments(runner), 0u);
        EXPECT_FALSE(MotionOn(runner));
    }
    // The human wears the saved skin; the computer is dressed only when the race is set up.
    EXPECT_EQ(View(P1())->Body->ChildCount(), 1u);
    EXPECT_EQ(View(P2())->Body->ChildCount(), 0u);
    EXPECT_TRUE(Shown(Panel<UIMain>()));
    EXPECT_FALSE(Shown(Panel<UILoading>()));
    EXPECT_TRUE(Idling(P1()));
    EXPECT_TRUE(Idling(P2()));
}

TEST_F(MatchSetupTest, TheHomeScreenWaitsForTheLoadingBarToFill) {
    Boot(1);
    EXPECT_TRUE(Shown(Panel<UILoading>()));  // since the start, while the track templates load
    RunSeconds(1.45);
    EXPECT_EQ(world_.ActiveScene().Name(), "Map");
    EXPECT_TRUE(Shown(Panel<UILoading>()));
    EXPECT_FALSE(Shown(Panel<UIMain>()));
    RunSeconds(0.1);
    EXPECT_FALSE(Shown(Panel<UILoading>()));
    EXPECT_TRUE(Shown(Panel<UIMain>()));
}

// A retry after a race: the same pieces on both lanes, both runners back at their starts, at
// rest and without legs.
TEST_F(MatchSetupTest, ReplayingALevelLaysTheSamePiecesAndPutsTheRunnersBackWithoutLegs) {
    StartAt(6);
    const auto human = Pieces("Player1"), computer = Pieces("Player2");
    StartRace();
    RunSeconds(2);
    ASSERT_GT(P1()->GetTransform().Position().x, Builder().GetStartPos("Player1").x + 3);
    ASSERT_GT(LegSegments(P2()), 0u);

    Send(EventID::ResetScene);
    EXPECT_FALSE(Shown(Panel<UIGame>()));
    EXPECT_EQ(LastArgs(EventID::LoadScene)->Bool(0), false);
    RunUntilLoaded();
    EXPECT_EQ(Pieces("Player1"), human);
    EXPECT_EQ(Pieces("Player2"), computer);
    for (engine::SceneObject* runner : {P1(), P2()}) {
        SCOPED_TRACE(runner->Name());
        EXPECT_LT(glm::distance(runner->GetTransform().Position(), Builder().GetStartPos(runner->Name())),
                  1e-4f);
        EXPECT_EQ(Body(runner)->Velocity(), Vec3(0.f));
        EXPECT_EQ(LegSegments(runner), 0u);
        EXPECT_FALSE(MotionOn(runner));
    }
    EXPECT_EQ(Mgr().GetPlayerData().Level(), 6);
    EXPECT_TRUE(Shown(Panel<UIMain>()));
}

TEST_F(MatchSetupTest, PressingStartAndNeverDrawingNeverStartsTheRace) {
    StartAt(1);
    const Vec3 computerAt = P2()->GetTransform().Position();
    Send(EventID::MatchPre);
    EXPECT_FALSE(Shown(Panel<UIMain>()));
    EXPECT_TRUE(Shown(Panel<UIGame>()));
    RunSeconds(8);
    EXPECT_EQ(Count(EventID::MatchStart), 0u);
    // The computer runner waits dressed, with its name plate and its first ready-made legs.
    engine::SceneObject* plate = P2()->FindChild("HeadBar(Clone)");
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->ActiveInHierarchy());
    if (auto* ui = plate->GetComponent<engine::ui::WorldPanel>()->UI()) {
        EXPECT_FALSE(ui->GetChild("n1")->Text().empty());
    }
    EXPECT_EQ(View(P2())->Body->ChildCount(), 1u);
    EXPECT_TRUE(P2()->GetComponent<AICtrl>()->Enabled());
    EXPECT_GT(LegSegments(P2()), 0u);
    EXPECT_FALSE(MotionOn(P2()));
    EXPECT_LT(glm::distance(P2()->GetTransform().Position(), computerAt), 1e-4f);
}

// The first stroke gives the human legs; the race starts with it, but not before the count-down's
// first beat has armed the start.
struct FirstStroke {
    double strokeAfter, startAfter;
};
class FirstStrokeTest : public MatchSetupTest, public ::testing::WithParamInterface<FirstStroke> {};

TEST_P(FirstStrokeTest, StartsTheRaceOnceTheStartIsArmed) {
    StartAt(1);
    Send(EventID::MatchPre);
    const double pressed = world_.Time().RealtimeSinceStartup();
    RunSeconds(GetParam().strokeAfter);
    Draw(GoodStroke());
    ASSERT_TRUE(RunUntilSent(EventID::MatchStart, 2));
    EXPECT_NEAR(LastSent(EventID::MatchStart) - pressed, GetParam().startAfter, 0.05);
    for (engine::SceneObject* runner : {P1(), P2()}) {
        EXPECT_TRUE(MotionOn(runner)) << runner->Name();
        EXPECT_FALSE(Idling(runner)) << runner->Name();
    }
    Draw(GoodStroke());  // a new stroke in the race only changes the legs
    RunSeconds(1);
    EXPECT_GT(P1()->GetTransform().Position().x, Builder().GetStartPos("Player1").x + 1);
    EXPECT_EQ(Count(EventID::MatchStart), 1u);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheBeat, FirstStrokeTest,
                         ::testing::Values(FirstStroke{0.3, 1.0}, FirstStroke{2.5, 2.5}));

// Every tenth level the human races alone over a line of gold, and starts when the finger lifts.
TEST_F(MatchSetupTest, AGoldLevelHasOneLaneGoldAfterTwoSecondsAndStartsOnALiftOfTheFinger) {
    Boot(10);
    const double built = RunUntilRebuilt();
    EXPECT_TRUE(Lane("Player2") == nullptr || Pieces("Player2").empty());
    EXPECT_FALSE(Pieces("Player1").empty());
    RunSeconds(1.9);
    EXPECT_EQ(GoldsLaid(), 0u);
    RunSeconds(0.2);
    EXPECT_GT(GoldsLaid(), 5u);
    EXPECT_NEAR(world_.Time().RealtimeSinceStartup() - built, 2.1, 0.02);
    const Vec3 computerAt = P2()->GetTransform().Position();

    Send(EventID::MatchPre);
    RunSeconds(0.3);
    Tap();  // too soon: the start is not armed yet
    RunSeconds(0.4);
    EXPECT_EQ(Count(EventID::MatchStart), 0u);
    world_.Input().QueuePointerDown({540, 1500});
    RunSeconds(0.5);  // held: only the lift counts
    EXPECT_EQ(Count(EventID::MatchStart), 0u);
    world_.Input().QueuePointerUp({540, 1500});
    RunFrames(2);
    EXPECT_EQ(Count(EventID::MatchStart), 1u);
    Draw(GoodStroke());
    RunSeconds(3);
    EXPECT_GT(P1()->GetTransform().Position().x, Builder().GetStartPos("Player1").x + 5);
    EXPECT_FALSE(MotionOn(P2()));
    EXPECT_LT(glm::distance(P2()->GetTransform().Position(), computerAt), 1e-4f);
    EXPECT_EQ(P2()->GetComponent<AICtrl>(), nullptr);
    Tap();
    RunFrames(2);
    EXPECT_EQ(Count(EventID::MatchStart), 1u);
}

// The timers and waits a level load starts end with the next load: a reset on a gold level
// neither gets a second gold line from the old load's timer nor a start from the old pre-race's
// wait for a lift of the finger.
TEST_F(MatchSetupTest, AResetOnAGoldLevelEndsTheOldLoadsGoldTimerAndItsWaitForTheFinger) {
    Boot(10);
    RunUntilRebuilt();
    RunSeconds(1.05);  // the home screen is just up; the gold comes 2 s after the build
    EXPECT_TRUE(Shown(Panel<UIMain>()));
    EXPECT_EQ(GoldsLaid(), 0u);
    Send(EventID::MatchPre);
    RunSeconds(0.2);
    Send(EventID::ResetScene);
    RunUntilRebuilt();
    RunSeconds(3);
    const size_t line = GoldsLaid();
    EXPECT_GT(line, 5u);
    size_t lines = 0, coins = 0;  // in every container on the lane, not only the first
    engine::SceneObject* lane = Lane("Player1");
    for (size_t i = 0; i < lane->ChildCount(); ++i)
        if (engine::SceneObject* golds = lane->Child(i);
            golds->Name() == "Golds" && !golds->IsDestroyPending()) {
            ++lines;
            coins += golds->ChildCount();
        }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(coins, line) << "a second gold line";

    // Pressed start again: the lift of that press is no start, only a lift after the arming.
    Send(EventID::MatchPre);
    Tap();
    RunSeconds(0.3);
    EXPECT_EQ(Count(EventID::MatchStart), 0u) << "started by the old pre-race's wait";
    RunSeconds(0.3);
    Tap();
    RunFrames(2);
    EXPECT_EQ(Count(EventID::MatchStart), 1u);
}

// Level 2 teaches the accelerator: one lies on the ground just ahead of the human's start.
struct AcceleratorCase {
    int32_t level;
    size_t accelerators;
};
class AcceleratorTest : public MatchSetupTest, public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, OnLevelTwoOneLiesFourUnitsAheadOneAboveTheGround) {
    StartAt(GetParam().level);
    EXPECT_TRUE(LooseAccelerators().empty());
    StartRace();
    const auto found = LooseAccelerators();
    ASSERT_EQ(found.size(), GetParam().accelerators);
    if (found.empty()) return;
    const Vec3 at = found[0]->GetTransform().Position();
    const Vec3 start = Builder().GetStartPos("Player1");
    EXPECT_FLOAT_EQ(at.x, start.x + 4);
    EXPECT_FLOAT_EQ(at.z, start.z);
    engine::RaycastHit ground;
    ASSERT_TRUE(world_.Service<engine::Physics>().Raycast(at, Vec3(0, -1, 0), &ground, engine::kUnlimited,
                                                          1u << kTrackLayer, engine::TriggerQuery::Ignore));
    EXPECT_NEAR(ground.distance, 1.f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Levels, AcceleratorTest,
                         ::testing::Values(AcceleratorCase{1, 0}, AcceleratorCase{2, 1},
                                           AcceleratorCase{3, 0}));

}  // namespace
}  // namespace game
