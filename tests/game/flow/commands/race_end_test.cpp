#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string_view>

#include "engine/ui/g_button.h"
#include "engine/ui/g_component.h"
#include "engine/ui/g_text_field.h"
#include "game/diagnostics/stroke_shapes.h"
#include "game/presentation/consts.h"
#include "game/runner/ai_ctrl.h"
#include "game/runner/player_move.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_reward.h"
#include "tests/game/flow/commands/flow_fixture.h"

namespace game {
namespace {

class RaceEndTest : public testing::FlowFixture {
  protected:
    // From the home screen to a running race: a tap on the lifted finger on a gold level, the
    // first stroke elsewhere.
    void StartRace(const engine::Points& stroke = GoodStroke()) {
        Send(EventID::MatchPre);
        if (Mgr().IsGoldLevel()) {
            RunSeconds(0.6);
            Tap();
            Draw(stroke);
        } else {
            RunSeconds(1.1);
            Draw(stroke);
            RunUntilSent(EventID::MatchStart, 0.5);
        }
        ASSERT_EQ(Count(EventID::MatchStart), 1u);
    }
    UIReward& Reward() { return *UIManager::Instance()->GetPanel<UIReward>(); }
    // Which result windows are up: fail, win, chest.
    std::string Windows() {
        std::string up;
        if (Reward().failedWindow()->IsShowing()) up += "fail ";
        if (Reward().winWindow()->IsShowing()) up += "win ";
        if (Reward().boxWindow()->IsShowing()) up += "chest ";
        return up;
    }
    bool Sounding(const char* clip) const {
        const auto clips = PlayingClips();
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }
    bool MotionOn(engine::SceneObject* r) { return r->GetComponent<PlayerMove>()->Enabled(); }
};

// The computer runner wins; the human races on, and its own finish leads to the fail window.
// Finishes after the first change neither the winner nor the count of wins.
TEST_F(RaceEndTest, TheComputerFinishingFirstWinsAndTheHumansFinishShowsTheFailWindow) {
    StartAt(1);
    StartRace({{0, 0, 5}, {0.6f, 0, 5}});  // short legs: far from the end for a while
    RunSeconds(1);
    SendArgs(EventID::MatchEnd, P2());
    EXPECT_FALSE(Mgr().IsMatching());
    EXPECT_EQ(Mgr().WinPlayer(), P2());
    ASSERT_EQ(Count(EventID::PlayerWin), 1u);
    EXPECT_EQ(LastArgs(EventID::PlayerWin)->Object(0), P2());
    EXPECT_FALSE(P2()->GetComponent<AICtrl>()->Enabled());
    SendArgs(EventID::MatchEnd, P2());
    RunSeconds(2);
    EXPECT_EQ(Count(EventID::StartSettle), 0u) << "the computer's finish never settles";
    EXPECT_TRUE(MotionOn(P1()));
    EXPECT_TRUE(UIManager::Instance()->GetPanel<UIGame>()->IsShown());

    SendArgs(EventID::MatchEnd, P1());
    EXPECT_FALSE(UIManager::Instance()->GetPanel<UIGame>()->IsShown());
    EXPECT_TRUE(Sounding(Consts::AS_Accelerate));
    ASSERT_TRUE(RunUntilSent(EventID::StartSettle, 5)) << "the loser never came to rest";
    EXPECT_EQ(Windows(), "fail ");
    EXPECT_EQ(Mgr().WinPlayer(), P2());
    EXPECT_EQ(Count(EventID::PlayerWin), 1u);
    EXPECT_FALSE(MotionOn(P1()));
    EXPECT_FALSE(MotionOn(P2()));
    // The finish sound lasts its three seconds.
    const double finished = LastSent(EventID::MatchEnd);
    RunSeconds(finished + 3.1 - world_.Time().RealtimeSinceStartup());
    EXPECT_FALSE(Sounding(Consts::AS_Accelerate));
}

// A second finish of the same runner in the same race changes nothing.
// The fail window waits for the human runner to come to rest: held moving past its finish, it
// opens none; let go, it coasts to a stop and the window follows.
TEST_F(RaceEndTest, TheFailWindowWaitsUntilTheHumanRunnerIsAtRest) {
    StartAt(1);
    StartRace();
    RunSeconds(1);
    SendArgs(EventID::MatchEnd, P2());
    SendArgs(EventID::MatchEnd, P1());
    auto* move = P1()->GetComponent<PlayerMove>();
    for (double t = 0; t < 3; t += kFrame) {
        move->SpeedMultiple = 1;  // against the loser's coast
        RunFrames(1);
        ASSERT_GT(glm::length(Body(P1())->Velocity()), 1.f);
    }
    EXPECT_EQ(Count(EventID::StartSettle), 0u) << "settled while the runner still ran";
    EXPECT_EQ(Windows(), "");
    move->SpeedMultiple = 0;  // where the coast had left it
    ASSERT_TRUE(RunUntilSent(EventID::StartSettle, 3)) << "the loser never came to rest";
    EXPECT_LE(glm::length(Body(P1())->Velocity()), 0.05f);
    EXPECT_EQ(Windows(), "fail ");
}

TEST_F(RaceEndTest, ASecondFinishChangesNothing) {
    StartAt(1);
    StartRace();
    SendArgs(EventID::MatchEnd, P1());
    SendArgs(EventID::MatchEnd, P1());
    ASSERT_TRUE(RunUntilSent(EventID::StartSettle, 5));
    RunSeconds(1);
    EXPECT_EQ(Mgr().WinPlayer(), P1());
    EXPECT_EQ(Count(EventID::PlayerWin), 1u);
    EXPECT_EQ(Windows(), "win ");
}

// Coins that something else removes on their way still count, so the payout never stalls.
TEST_F(RaceEndTest, ThePayoutDoesNotWaitForCoinsRemovedOnTheWay) {
    StartAt(1);
    Mgr().SetTempGoldNum(40);
    const int32_t before = Mgr().GetPlayerData().GoldNumber();
    SendArgs(EventID::GameSettle, int32_t(2));
    RunSeconds(1.2);
    int removed = 0;
    for (engine::SceneObject* root : world_.RootObjects())
        if (root->Name().starts_with("UIGold") && removed < 10 && ++removed) world_.Destroy(root);
    ASSERT_EQ(removed, 10);
    ASSERT_TRUE(RunUntilSent(EventID::LoadScene, 2));
    EXPECT_EQ(Mgr().GetPlayerData().GoldNumber(), before + 80);
}

// A won race offers the chest every fifth level (gold levels included), the plain payout else.
struct WindowCase {
    int32_t level;
    const char* window;
};
class ResultWindowTest : public RaceEndTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ResultWindowTest, AWinShowsTheWindowOfItsLevel) {
    StartAt(GetParam().level);
    StartRace();
    RunSeconds(1);
    SendArgs(EventID::MatchEnd, P1());
    // Sent this early, the finish leaves the runner the rest of the track to run before it
    // comes to rest: up to a whole race.
    ASSERT_TRUE(RunUntilSent(EventID::StartSettle, 40));
    EXPECT_EQ(Windows(), std::string(GetParam().window) + " ");
}

INSTANTIATE_TEST_SUITE_P(Levels, ResultWindowTest,
                         ::testing::Values(WindowCase{5, "chest"}, WindowCase{7, "win"},
                                           WindowCase{10, "chest"}));

// The claim pays the race gold (and a chest's gold) times the multiplier plus the rush bonus
// twice, once all fifty coins have landed, and moves on to the next level on a new layout.
struct PayoutCase {
    int32_t raceGold, rushGold, multiplier, paid;
    int32_t chestGold = 0;
};
class PayoutTest : public RaceEndTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(PayoutTest, PaysOnceTheCoinsHaveLandedAndLoadsTheNextLevel) {
    const PayoutCase& c = GetParam();
    StartAt(4);
    const int32_t before = Mgr().GetPlayerData().GoldNumber();
    Mgr().SetTempGoldNum(c.raceGold);
    Mgr().RushGold = c.rushGold;
    Mgr().BoxGoldNum = c.chestGold;
    const size_t loads = Count(EventID::LoadScene);
    SendArgs(EventID::GameSettle, c.multiplier);
    EXPECT_TRUE(Reward().IsShown());
    EXPECT_TRUE(Sounding(Consts::AS_Gold));
    RunFrames(1);
    EXPECT_EQ(Coins(), 50u);
    RunSeconds(1.65);  // the quickest coin has not landed yet
    EXPECT_EQ(Mgr().GetPlayerData().GoldNumber(), before);
    EXPECT_EQ(Count(EventID::LoadScene), loads);
    ASSERT_TRUE(RunUntilSent(EventID::LoadScene, 1.5));
    EXPECT_EQ(Coins(), 0u) << "paid before the last coin landed";
    EXPECT_EQ(Mgr().GetPlayerData().GoldNumber(), before + c.paid);
    EXPECT_EQ(Mgr().GetPlayerData().Level(), 5);
    EXPECT_EQ(LastArgs(EventID::LoadScene)->Bool(0), true);
    EXPECT_FALSE(Reward().IsShown());
    EXPECT_EQ(Count(EventID::GoldChange), 1u);
}

INSTANTIATE_TEST_SUITE_P(Amounts, PayoutTest,
                         ::testing::Values(PayoutCase{120, 50, 3, 460}, PayoutCase{0, 0, 2, 0},
                                           PayoutCase{30, 0, 5, 150}, PayoutCase{40, 30, 2, 640, 250}));

// A race that cannot be won says so: once the computer runner is in, a human runner that gets
// no further for five seconds is nudged to redraw, and the race goes on with its reset button.
TEST_F(RaceEndTest, AHumanStuckAfterTheComputersFinishIsNudgedToRedraw) {
    StartAt(1);
    StartRace();
    UIGame* race = UIManager::Instance()->GetPanel<UIGame>();
    ASSERT_NE(race, nullptr);
    auto* move = P1()->GetComponent<PlayerMove>();
    move->MaxSpeed = 0;  // legs that get it nowhere
    RunSeconds(8);
    EXPECT_FALSE(race->Nudging()) << "nudged before the computer was in";

    SendArgs(EventID::MatchEnd, P2());
    RunSeconds(4.8);
    EXPECT_FALSE(race->Nudging());
    RunSeconds(0.4);
    ASSERT_TRUE(race->Nudging());
    EXPECT_TRUE(race->finger->VisibleInHierarchy());
    EXPECT_TRUE(race->centerText->VisibleInHierarchy());
    EXPECT_EQ(race->centerText->Text(), UIGame::kNudgeLine);
    EXPECT_TRUE(MotionOn(P1())) << "the race goes on";
    EXPECT_TRUE(race->resetBtn->VisibleInHierarchy());
    EXPECT_EQ(Count(EventID::StartSettle), 0u);

    // Getting on ends it.
    move->MaxSpeed = 12;
    RunSeconds(1.5);
    EXPECT_FALSE(race->Nudging()) << "still nudged while running on";
    EXPECT_FALSE(race->centerText->VisibleInHierarchy());
}

// The winner's run-out from just before the finish line, with the legs players draw and with an
// accelerator's boost: it crosses every rush board (the last one pays the human 100), stays on
// its lane, comes to rest short of the end wall, and the result window follows soon after the
// finish. Left to the physics, the rush stopped dead on the seam where the rush piece joins the
// finish piece (no bonus), or flew over the end wall, fell and was sent back to the start.
struct RunOutCase {
    int32_t level;
    uint32_t seed;
    const char* legs;
    float boost;      // the accelerator's multiple the runner finishes with (the bridges' are 6)
    float above = 2;  // how high over the finish piece's floor it comes in (off a jump: 7)
    float from = 26;  // where along the finish piece it is put, the line being at 30
};

void PrintTo(const RunOutCase& c, std::ostream* os) {
    *os << "level " << c.level << " seed " << c.seed << ", " << c.legs << ", boost " << c.boost << ", "
        << c.above << " up";
}

class RunOutTest : public RaceEndTest, public ::testing::WithParamInterface<RunOutCase> {
  protected:
    static engine::Points Legs(std::string_view shape) {
        if (shape == "bar") return {{0, 0, 5}, {9, 0, 5}};
        if (shape == "diagonal") return {{0, -3.5f, 5}, {7, 3.5f, 5}};
        if (shape == "vee") return {{0, 3, 5}, {4, -3.5f, 5}, {8, 3, 5}};
        // The shapes players draw, tall riders among them, across a pad about 9 by 6 units.
        if (auto drawn = StrokeShapeByKey(shape)) {
            engine::Points points;
            for (const engine::Vec2& f : StrokeShapePoints(*drawn))
                points.push_back({9 * f.x, -6 * f.y, 5});
            return points;
        }
        return GoodStroke();
    }
};

TEST_P(RunOutTest, TheWinnerCrossesEveryRushBoardAndComesToRestOnTheTrack) {
    const RunOutCase& c = GetParam();
    world_.Random().Seed(c.seed);
    StartAt(c.level);
    StartRace(Legs(c.legs));
    engine::SceneObject* lane = Lane("Player1");
    ASSERT_NE(lane, nullptr);
    const engine::SceneObject* finish = nullptr;
    for (size_t i = 0; i < lane->ChildCount(); ++i)
        if (const auto& source = lane->Child(i)->SourceTemplate(); source && source->name.starts_with("终点"))
            finish = lane->Child(i);
    ASSERT_NE(finish, nullptr);
    const engine::Vec3 finishPiece = finish->GetTransform().Position();
    const std::optional<engine::Vec3> trackEnd = Builder().GetTrackEnd("Player1");
    ASSERT_TRUE(trackEnd);
    // A few units before the finish line.
    P1()->GetTransform().SetPosition(finishPiece + engine::Vec3(c.from, c.above, -1));
    Body(P1())->SetVelocity(engine::Vec3(0.f));
    if (c.boost > 1) {
        auto* move = P1()->GetComponent<PlayerMove>();
        move->IsAcc = true;
        move->RotMultiple = c.boost;
    }
    const size_t returns = Count(EventID::BackToCheckPoint);

    ASSERT_TRUE(RunUntilSent(EventID::MatchEnd, 3)) << "never reached the finish";
    ASSERT_EQ(LastArgs(EventID::PlayerWin)->Object(0), P1());
    const double finished = LastSent(EventID::MatchEnd);
    ASSERT_TRUE(RunUntilSent(EventID::StartSettle, 12))
        << "never came to rest, at x " << P1()->GetTransform().Position().x;
    EXPECT_LT(LastSent(EventID::StartSettle) - finished, 2.5);
    EXPECT_EQ(Mgr().RushGold, 100) << "the last rush board crossed pays 100";
    EXPECT_EQ(Count(EventID::BackToCheckPoint), returns) << "fell off the run-out";
    const engine::Vec3 at = P1()->GetTransform().Position();
    EXPECT_LT(at.x, trackEnd->x - 1) << "at or over the end wall";
    EXPECT_GT(at.y, trackEnd->y) << "below the run-out's floor";
    EXPECT_LT(at.y, trackEnd->y + 6) << "still in the air";
    EXPECT_NEAR(at.z, -1, 0.1) << "off its lane";
    EXPECT_EQ(Windows(), c.level % 5 == 0 ? "chest " : "win ");
}

INSTANTIATE_TEST_SUITE_P(Levels, RunOutTest,
                         ::testing::Values(RunOutCase{1, 1, "bar", 1}, RunOutCase{1, 2, "good", 1.8f},
                                           RunOutCase{1, 3, "diagonal", 1}, RunOutCase{2, 1, "bar", 1.8f},
                                           RunOutCase{4, 6, "vee", 1}, RunOutCase{4, 6, "bar", 1.8f},
                                           RunOutCase{7, 3, "zigzag", 6}, RunOutCase{7, 3, "ring", 6},
                                           RunOutCase{10, 4, "bar", 1.8f}, RunOutCase{25, 4, "ring", 1.8f},
                                           RunOutCase{31, 5, "good", 1}, RunOutCase{31, 7, "vee", 1.8f},
                                           RunOutCase{31, 7, "v", 6}, RunOutCase{7, 3, "flat", 6, 7, 10},
                                           RunOutCase{1, 1, "bar", 1.8f, 6, 14}));

}  // namespace
}  // namespace game
