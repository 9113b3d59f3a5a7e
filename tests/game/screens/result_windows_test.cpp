// The reward panel and the result windows: what the win window offers and pays, leaving
// without gold, the delay of the leave button, and the fail window's retry.
#include <gtest/gtest.h>

#include <array>

#include "engine/flow/event_bus.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_text_field.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/screens/ui_reward.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

// Opens the reward panel's windows from the real UI package, clicks their buttons and checks the
// events sent and the player data left behind. The constructor prepares the game data, adds the
// panel, keeps its win and fail windows at hand and sets an observer that records what goes over
// the event bus in sends. A test shows a window by passing its number to Show, lets time pass by
// running frames, clicks, and then reads sends. The list keeps growing until it is cleared, so it
// is emptied between the show and the click wherever the number of events matters.
class ResultWindowsTest : public ScreensTest {
  protected:
    ResultWindowsTest() {
        GameMgr::Instance()->InitData();
        Manager();
        reward = UIManager::Instance()->AddPanel<UIReward>("UIReward");
        win = reward->winWindow();
        failed = reward->failedWindow();
        world_.Service<engine::EventBus>().SetSendObserver(
            [this](int32_t id, const engine::EventArgs& args) { sends.emplace_back(id, args); });
    }
    // Drops whatever was sent while the window opened, so that a test's count starts at its own
    // click.
    void ShowWin() {
        reward->Show(engine::MakeArgs(int32_t(3)));
        sends.clear();
    }
    // The selected page of this controller is the offer on display: pages 0, 1 and 2 pay 2, 3 and
    // 5 times.
    engine::ui::Controller* Offer() const { return win->ContentPane()->GetController("c1"); }

    UIReward* reward = nullptr;
    WinWindow* win = nullptr;
    UIFailedWindow* failed = nullptr;
    std::vector<std::pair<int32_t, engine::EventArgs>> sends;
};

TEST_F(ResultWindowsTest, TheRewardPanelOpensTheWindowItIsAskedFor) {
    struct Case {
        int32_t which;
        bool box, win, failed;
    };
    // The 7 stands for a number that belongs to no window: the panel must then open nothing.
    for (const Case& c : {Case{1, true, false, false}, Case{3, false, true, false},
                          Case{4, false, false, true}, Case{7, false, false, false}}) {
        reward->Show(engine::MakeArgs(c.which));
        EXPECT_EQ(reward->boxWindow()->IsShowing(), c.box) << c.which;
        EXPECT_EQ(win->IsShowing(), c.win) << c.which;
        EXPECT_EQ(failed->IsShowing(), c.failed) << c.which;
        // No frame runs between the cases, so an ordinary hide would still be under way at the
        // next one. Hiding at once gives each case closed windows to start from.
        for (engine::ui::Window* w :
             {static_cast<engine::ui::Window*>(reward->boxWindow()), static_cast<engine::ui::Window*>(win),
              static_cast<engine::ui::Window*>(failed)})
            w->HideImmediately();
    }
}

// The new-skin window says nothing of gold: the reward panel's gold pill stays away, or it would
// cover the shop's home button behind the window.
TEST_F(ResultWindowsTest, TheNewSkinWindowBringsNoSecondGoldPill) {
    reward->Show(engine::MakeArgs(int32_t(2), std::string("WG")));
    EXPECT_TRUE(reward->getSKinWindow()->IsShowing());
    EXPECT_FALSE(reward->goldLabel->Visible());
    reward->getSKinWindow()->HideImmediately();
    reward->Show();  // the payout's coins fly to it
    EXPECT_TRUE(reward->goldLabel->Visible());
}

TEST_F(ResultWindowsTest, EveryWindowCoversTheWholeScreen) {
    // As wide as the design resolution but 420 pixels taller, so a window that kept the design
    // height of 1920 would fail the height check.
    Manager(1080, 2340);
    for (int32_t which : {1, 3, 4})
        reward->Show(engine::MakeArgs(which));
    RunSeconds(0.4);
    for (engine::ui::Window* w :
         {static_cast<engine::ui::Window*>(reward->boxWindow()), static_cast<engine::ui::Window*>(win),
          static_cast<engine::ui::Window*>(failed)}) {
        const engine::ui::Rect r = w->GlobalBounds();
        EXPECT_NEAR(r.width, 1080, 0.5) << w->Name();
        EXPECT_NEAR(r.height, 2340, 0.5) << w->Name();
        EXPECT_NEAR(r.x, 0, 0.5) << w->Name();
        EXPECT_NEAR(r.y, 0, 0.5) << w->Name();
    }
    EXPECT_NE(reward->boxWindow()->ContentPane()->GetChild("n27"), nullptr);  // the chest's claim
}

// The figure is what the offered claim pays (race gold times the offer, the rush bonus twice),
// and the leave button names what it gives up: the same figure.
TEST_F(ResultWindowsTest, TheWinWindowShowsWhatTheClaimPaysAndWhatLeavingGivesUp) {
    for (int show = 0; show < 12; ++show) {
        GameMgr::Instance()->SetTempGoldNum(120);
        GameMgr::Instance()->RushGold = 30;
        ShowWin();
        const int32_t m = win->Multiplier();
        const std::string paid = std::to_string(120 * m + 60);
        EXPECT_EQ(win->goldText->Text(), paid) << "x" << m;
        EXPECT_EQ(win->exitBtn->Title(), "放弃" + paid + "金币");
        EXPECT_FALSE(win->ContentPane()->GetChild("n8")->Visible())
            << "no x-badge beside a figure it is already in";
        win->HideImmediately();
    }
}

TEST_F(ResultWindowsTest, OffTheHostEveryOfferReadsClaimAndTheOffersComeEvenly) {
    std::array<int, 3> counts{};
    for (int i = 0; i < 300; ++i) {
        ShowWin();
        EXPECT_EQ(win->getBtn->Title(), "领取");
        // The index must be 0, 1 or 2, as counts has just three slots.
        ++counts[size_t(Offer()->SelectedIndex())];
        win->HideImmediately();
    }
    // 300 shows over three offers make 100 each on average. For independent, even draws the
    // standard deviation is about 8, so a margin of 30 seldom fails by chance yet still catches a
    // clear bias.
    for (int n : counts)
        EXPECT_NEAR(n, 100, 30);
}

TEST_F(ResultWindowsTest, AClaimPaysTheOfferedMultiplierOnce) {
    struct Case {
        int state;
        int32_t multiplier;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 3}, Case{2, 5}}) {
        ShowWin();
        // Replaces the offer that came up with the show, so that each multiplier is tested without
        // depending on the draw.
        Offer()->SetSelectedIndex(c.state);
        win->getBtn->FireClick();
        ASSERT_EQ(sends.size(), 1u) << c.state;
        EXPECT_EQ(sends[0].first, int32_t(EventID::GameSettle));
        ASSERT_EQ(sends[0].second.Size(), 1u);
        EXPECT_EQ(sends[0].second.Int(0), c.multiplier);
        // The hide has begun but no frame has run since, so the second click and the Exit below
        // reach a window that is still closing.
        EXPECT_TRUE(win->IsHiding());
        // The window has acted: neither a second claim nor leaving does anything.
        win->getBtn->FireClick();
        win->Exit();
        EXPECT_EQ(sends.size(), 1u) << c.state;
        RunSeconds(0.4);
        EXPECT_FALSE(win->IsShowing());
    }
}

TEST_F(ResultWindowsTest, LeavingBeforeClaimingMovesOnWithoutGold) {
    PlayerData& data = GameMgr::Instance()->GetPlayerData();
    data.SetLevel(7);
    GameMgr::Instance()->ChangeGold(400);
    GameMgr::Instance()->SetTempGoldNum(120);
    ShowWin();
    // Just past the two seconds the leave button takes to appear.
    RunSeconds(2.1);
    win->exitBtn->FireClick();
    EXPECT_EQ(data.Level(), 8);
    // The 120 earned in the race is not added: the gold stays at 400 while the level goes from 7
    // to 8.
    EXPECT_EQ(data.GoldNumber(), 400);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].first, int32_t(EventID::LoadScene));
    // Moving on to a new level sends true; the fail window's retry, which keeps the level, sends
    // false.
    EXPECT_EQ(sends[0].second.Bool(0), true);
    win->getBtn->FireClick();  // too late to claim
    EXPECT_EQ(sends.size(), 1u);
}

TEST_F(ResultWindowsTest, TheLeaveButtonWaitsTwoSecondsOfRealTime) {
    // At this scale 2.05 real seconds are only 0.82 s of game time. A wait on game time would take
    // 5 real seconds, and the button would still be hidden at the second check.
    world_.Time().SetTimeScale(0.4f);
    for (int show = 0; show < 2; ++show) {  // and again at the next show
        ShowWin();
        RunSeconds(1.95);
        EXPECT_FALSE(win->exitBtn->Visible()) << show;
        RunSeconds(0.1);
        EXPECT_TRUE(win->exitBtn->Visible()) << show;
        win->HideImmediately();
    }
}

TEST_F(ResultWindowsTest, RetryReplaysTheSameTrackAndNothingElse) {
    PlayerData& data = GameMgr::Instance()->GetPlayerData();
    data.SetLevel(4);
    reward->Show(engine::MakeArgs(int32_t(4)));
    EXPECT_TRUE(failed->Modal());
    RunSeconds(0.4);
    // Cleared after the opening has had its time, so that the single event expected below is the
    // retry's.
    sends.clear();
    failed->exitBtn->FireClick();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].first, int32_t(EventID::LoadScene));
    ASSERT_EQ(sends[0].second.Size(), 1u);
    EXPECT_EQ(sends[0].second.Bool(0), false);
    EXPECT_EQ(data.Level(), 4);
    RunSeconds(0.4);
    EXPECT_FALSE(failed->IsShowing());
    // The window blocks the rest of the screen only while it is up; a modal state left behind
    // after the hide would fail here.
    EXPECT_FALSE(failed->Modal());
}

TEST_F(ResultWindowsTest, TheGoldLabelFollowsTheGoldAndSaysWhereItIs) {
    reward->Show();
    GameMgr::Instance()->ChangeGold(2500);
    EXPECT_EQ(reward->goldLabel->Text(), "2.50K");
    struct Case {
        int width, height;
    };
    // The second screen is half the design resolution in both directions, so a position that left
    // out the UI's scale would be wrong there.
    for (const Case& c : {Case{1080, 1920}, Case{540, 960}}) {
        Manager(c.width, c.height);
        RunFrames(1);
        const engine::Vec3 p = reward->GetLabelPos();
        const engine::Vec2 expected =
            reward->goldLabel->LocalToGlobal(reward->goldLabel->Pivot() * reward->goldLabel->Size());
        EXPECT_NEAR(p.x, expected.x, 0.5) << c.width;
        // GetLabelPos counts y up from the bottom of the screen, LocalToGlobal down from the top.
        // On a 1920 pixel high screen a label 100 from the top is expected at 1820.
        EXPECT_NEAR(p.y, float(c.height) - expected.y, 0.5) << c.width;
        EXPECT_EQ(p.z, 0);
    }
}

}  // namespace
}  // namespace game::testing
