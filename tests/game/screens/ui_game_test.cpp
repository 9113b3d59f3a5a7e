// The race screen: the matching message and count-down on real time, when the pad and the
// finger hint appear, the runners' progress, the level numbers and the reset button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/g_button.h"
#include "engine/ui/g_progress_bar.h"
#include "engine/ui/g_text_field.h"
#include "game/presentation/consts.h"
#include "game/track/level_create.h"
#include "tests/game/screens/race_screen_fixture.h"

namespace game::testing {
namespace {

// Plays the race screen frame by frame and checks what it shows at given moments. StartLevel
// stores the level, sends LoadScene and then MatchPre, which sets the matching or the count-down
// going; after that the test's own frames move the time on. The small helpers turn the centre
// text, the finger hint and the playing sounds into values that compare easily. Timed checks
// mostly sit 0.05 s before and after an expected change, about three frames, so that rounding to
// whole frames does not decide the result.
class UIGameTest : public RaceScreenTest {
  protected:
    // The level is stored first because the screen takes its level texts from the player data when
    // LoadScene arrives. No frame runs in here, so a test's clock starts at zero when this
    // returns.
    void StartLevel(int32_t level) {
        GameMgr::Instance()->GetPlayerData().SetLevel(level);
        SendArgs(EventID::LoadScene, true);
        Send(EventID::MatchPre);
        sends.clear();
    }
    // Gives hidden text a value of its own, so that an old text left in an invisible label cannot
    // pass for one on display.
    std::string Centre() const { return game->centerText->Visible() ? game->centerText->Text() : "<hidden>"; }
    bool FingerPlaying() const {
        return game->finger->Visible() && game->finger->GetTransition("t3") &&
               game->finger->GetTransition("t3")->Playing();
    }
    // Sees the clips playing at this very moment; one that has already ended does not count.
    bool Playing(const char* clip) const {
        const auto clips = PlayingClips();
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }
    // Every text the centre shows in this many seconds, in order, without repeats.
    std::vector<std::string> CentreTexts(double seconds) {
        std::vector<std::string> seen;
        // The half rounds to whole frames: 5.2 s gives 312. Looking after every single frame also
        // catches a text that is up only briefly.
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            RunFrames(1);
            // Compares with the last entry alone, so a text that came back later would be listed a
            // second time and show up as a wrong order.
            if (seen.empty() || seen.back() != Centre()) seen.push_back(Centre());
        }
        return seen;
    }
};

TEST_F(UIGameTest, TheGoldLabelStaysHiddenAndTheLevelTextsFollowTheLoad) {
    EXPECT_FALSE(game->goldLabel->Visible());
    struct Case {
        int32_t level;
        const char *current, *next;
    };
    for (const Case& c : {Case{1, "1", "2"}, Case{9, "9", "10"}}) {
        GameMgr::Instance()->GetPlayerData().SetLevel(c.level);
        // A value other than zero, so that the zero expected below proves that the load resets the
        // bar.
        game->player1Bar->SetValue(40);
        SendArgs(EventID::LoadScene, true);
        EXPECT_EQ(game->curLevelTxt->Text(), c.current);
        EXPECT_EQ(game->nexLevelTxt->Text(), c.next);
        EXPECT_EQ(game->player1Bar->Value(), 0);
    }
}

TEST_F(UIGameTest, ANormalLevelMatchesCountsDownCallsTheStartAndShowsGo) {
    StartLevel(7);
    EXPECT_EQ(Centre(), "匹配中....");
    EXPECT_FALSE(game->uiBoard->Visible());
    EXPECT_FALSE(game->finger->Visible());
    // The pad slows the game; the count-down keeps its pace.
    world_.Time().SetTimeScale(0.4f);

    // At a scale of 0.4 one second of game time takes 2.5 real seconds, so a change to "3" by 1.05
    // s can only come from real time.
    RunSeconds(0.95);
    EXPECT_EQ(Centre(), "匹配中....");
    RunSeconds(0.1);  // 1.05 s
    EXPECT_EQ(Centre(), "3");
    // The start sound belongs to the "2", not to the "3": it must be silent from 1.05 to 1.95 s
    // and heard at 2.05 s.
    EXPECT_FALSE(Playing(Consts::AS_Start));
    RunSeconds(0.9);  // 1.95 s
    EXPECT_FALSE(Playing(Consts::AS_Start));
    RunSeconds(0.1);  // 2.05 s: a second into the count-down
    EXPECT_TRUE(Playing(Consts::AS_Start));
    EXPECT_EQ(Centre(), "2");
    RunSeconds(1.0);  // 3.05 s
    EXPECT_EQ(Centre(), "1");
    EXPECT_FALSE(game->uiBoard->Visible());
    RunSeconds(1.0);  // 4.05 s
    EXPECT_EQ(Centre(), "GO!");
    EXPECT_TRUE(game->uiBoard->Visible());
    EXPECT_LT(game->uiBoard->Scale().x, 0.7f);  // growing from half size
    // The hint comes later than the pad: not yet at 4.05 s, when the pad is still growing, but
    // playing by 4.55 s, when it has its full size.
    EXPECT_FALSE(game->finger->Visible());
    RunSeconds(0.5);  // 4.55 s
    EXPECT_FLOAT_EQ(game->uiBoard->Scale().x, 1);
    EXPECT_TRUE(FingerPlaying());
    EXPECT_EQ(Centre(), "GO!");
    RunSeconds(0.5);  // 5.05 s
    EXPECT_EQ(Centre(), "<hidden>");
}

TEST_F(UIGameTest, TheCentreCountsThreeTwoOneInOrder) {
    StartLevel(7);
    const std::vector<std::string> expected = {"匹配中....", "3", "2", "1", "GO!", "<hidden>"};
    std::vector<std::string> seen = CentreTexts(5.2);
    // The matching message is already up before the first recorded frame, so it is put in front by
    // hand. If the frames saw it too, std::unique merges the two neighbours into one.
    seen.insert(seen.begin(), "匹配中....");
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, expected);
}

TEST_F(UIGameTest, AGoldLevelCountsDownAtOnceWithoutMatchingGoOrTheFingerHint) {
    for (int32_t level : {10, 20}) {
        StartLevel(level);
        // Checked before any frame has run: the count-down begins with MatchPre itself, with no
        // second of matching ahead of it.
        EXPECT_EQ(Centre(), "3");
        std::vector<std::string> seen = CentreTexts(4.5);
        // The whole list is compared, so a matching message or a "GO!" anywhere in the 4.5 s would
        // fail.
        const std::vector<std::string> expected = {"3", "2", "1", "<hidden>"};
        EXPECT_EQ(seen, expected) << level;
        EXPECT_TRUE(game->uiBoard->Visible());
        EXPECT_FLOAT_EQ(game->uiBoard->Scale().x, 1);
        EXPECT_FALSE(game->finger->Visible());
        EXPECT_FALSE(Playing(Consts::AS_Start));
    }
}

TEST_F(UIGameTest, TheGoldLevelPadAppearsAfterThreeSeconds) {
    StartLevel(10);
    // Three numbers of one second each put the pad at 3 s, a second earlier than on a normal
    // level, where matching comes first.
    RunSeconds(2.95);
    EXPECT_FALSE(game->uiBoard->Visible());
    RunSeconds(0.1);
    EXPECT_TRUE(game->uiBoard->Visible());
    EXPECT_EQ(Centre(), "<hidden>");
}

TEST_F(UIGameTest, ANewLevelLoadStopsTheCountDownOfTheLastOne) {
    StartLevel(7);
    RunSeconds(2);
    SendArgs(EventID::LoadScene, false);  // the reset button's replay
    // No MatchPre follows the load, so nothing starts a new count-down. The old one, left running,
    // would have brought up the pad at about 4 s and the hint by 4.55 s, well within these six
    // seconds.
    RunSeconds(4);
    EXPECT_FALSE(game->uiBoard->Visible());
    EXPECT_FALSE(game->finger->Visible());
    EXPECT_NE(Centre(), "GO!");
}

TEST_F(UIGameTest, TheResetButtonAsksForAResetWithNoArguments) {
    game->resetBtn->FireClick();
    const auto resets = SendsOf(EventID::ResetScene);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_TRUE(resets[0]->args.Empty());
    // The list has not been cleared since the fixture set its observer, so this also shows that
    // opening the screen sent nothing.
    EXPECT_EQ(sends.size(), 1u);
}

TEST_F(UIGameTest, TheBarsShowEachRunnersShareOfItsLane) {
    auto* levels = GameRoot()->AddComponent<LevelCreate>();
    levels->LoadAllLevels();
    levels->CreaLevelInfo(1);
    // Each lane is made under its runner's name, the same name by which its start and end are
    // looked up below.
    levels->CreateLevel("Player1", 0);
    levels->CreateLevel("Player2", 3);
    struct Case {
        const char* runner;
        float share;  // of the way from the start to the end
        double value;
    };
    // The value is the share times 100, capped at 100 past the end but not held at zero behind the
    // start: 1.4 gives 100, while -0.1 gives -10.
    const Case cases[] = {
        {"Player1", 0.25f, 25},  {"Player2", 0.5f, 50},
        {"Player1", 1.0f, 100},  {"Player2", 1.4f, 100},  // past the end
        {"Player1", -0.1f, -10},                          // behind the start
    };
    for (const Case& c : cases) {
        engine::SceneObject* runner = world_.CreateObject(c.runner);
        const float a = levels->GetStartPos(c.runner).x, b = levels->GetEndPos(c.runner).x;
        ASSERT_GT(b, a + 10);
        // Places the runner by its share of the lane: from 0 to 200, a share of 0.25 would be x =
        // 50 and the bar 25.
        runner->GetTransform().SetPosition({a + (b - a) * c.share, 0, 0});
        SendArgs(EventID::PlayerPosChange, runner);
        engine::ui::GProgressBar* bar =
            std::string(c.runner) == "Player1" ? game->player1Bar : game->player2Bar;
        EXPECT_NEAR(bar->Value(), c.value, 1e-3) << c.runner << " at " << c.share;
        // Later cases make a runner of the same name again, so this one has to go first.
        world_.Destroy(runner);
    }
    // Only the two runners have bars.
    engine::SceneObject* other = world_.CreateObject("Player3");
    // Player1's bar stands at -10 after the last case. A stranger at the end of that lane would
    // move it to 100 if its name were not checked.
    other->GetTransform().SetPosition({levels->GetEndPos("Player1").x, 0, 0});
    const double before1 = game->player1Bar->Value(), before2 = game->player2Bar->Value();
    SendArgs(EventID::PlayerPosChange, other);
    EXPECT_EQ(game->player1Bar->Value(), before1);
    EXPECT_EQ(game->player2Bar->Value(), before2);
}

// A race that is over (the race screen gone after a reset or the finish) moves no bar: the
// runners of the level left behind report until they are gone, and the next race must start
// from empty bars. A level raced alone shows no rival's bar.
TEST_F(UIGameTest, TheBarsStartEmptyAndTheRivalsShowsOnlyWithARival) {
    auto* levels = GameRoot()->AddComponent<LevelCreate>();
    levels->LoadAllLevels();
    levels->CreaLevelInfo(3);
    levels->CreateLevel("Player1", 0);
    engine::SceneObject* runner = world_.CreateObject("Player1");
    const float a = levels->GetStartPos("Player1").x, b = levels->GetEndPos("Player1").x;
    runner->GetTransform().SetPosition({a + (b - a) * 0.6f, 0, 0});
    SendArgs(EventID::PlayerPosChange, runner);
    ASSERT_NEAR(game->player1Bar->Value(), 60, 1e-3);
    game->Hide();
    SendArgs(EventID::LoadScene, false);
    SendArgs(EventID::PlayerPosChange, runner);
    EXPECT_EQ(game->player1Bar->Value(), 0) << "a runner of the level left moved the bar";
    for (const int32_t level : {10, 7}) {
        GameMgr::Instance()->GetPlayerData().SetLevel(level);
        SendArgs(EventID::LoadScene, true);
        EXPECT_EQ(game->player2Bar->Visible(), level != 10) << "level " << level;
        EXPECT_EQ(game->rivalLabel->Visible(), level != 10) << "level " << level;
    }
}

// The same runner keeps reporting while the track is laid anew for another level: its bar must
// follow the new lane, not the one it was first measured on.
TEST_F(UIGameTest, TheBarsFollowALaneLaidAnew) {
    auto* levels = GameRoot()->AddComponent<LevelCreate>();
    levels->LoadAllLevels();
    engine::SceneObject* runner = world_.CreateObject("Player1");
    float lastEnd = 0;
    for (int level : {1, 31}) {
        levels->CreaLevelInfo(level);
        levels->CreateLevel("Player1", 0);
        const float a = levels->GetStartPos("Player1").x, b = levels->GetEndPos("Player1").x;
        ASSERT_NE(b, lastEnd) << "the levels' lanes must differ for this to show anything";
        lastEnd = b;
        runner->GetTransform().SetPosition({a + (b - a) * 0.5f, 0, 0});
        SendArgs(EventID::PlayerPosChange, runner);
        EXPECT_NEAR(game->player1Bar->Value(), 50, 1e-3) << "level " << level;
    }
}

}  // namespace
}  // namespace game::testing
