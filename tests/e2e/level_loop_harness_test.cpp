// Whole levels played through the real binary, headless, with scripted taps and strokes on the
// screens: the start-up scene, the home screen, the race with the drawing pad, the result
// windows and the next level, as a player meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A long bar over most of the pad: legs near the speed cap.
constexpr const char* kGoodStroke = "stroke 0.5 @UIGame/n8 0.1 0.5 0.9 0.5";
// A dab: legs so short the runner hardly moves.
constexpr const char* kScribble = "stroke 0.2 @UIGame/n8 0.5 0.5 0.53 0.52";

class LevelLoopHarnessTest : public ::testing::Test {
  protected:
    struct Run {
        legrace::testing::RunResult result;
        json state;
    };

    Run Play(const std::string& script, double seconds, const std::string& extra = "") {
        const fs::path input = dir_ / "input.txt", dump = dir_ / "state.json";
        std::ofstream(input) << script;
        fs::remove(dump);
        Run run;
        run.result = legrace::testing::RunCommand(
            std::string(LEGRACE_BINARY) + " --headless --seed 5 --data-dir '" + (dir_ / "data").string() +
            "' --input '" + input.string() + "' --dump-state '" + dump.string() + "' --seconds " +
            std::to_string(seconds) + " " + extra + " --trace - 2>/dev/null");
        std::ifstream in(dump);
        run.state = json::parse(in, nullptr, false);
        return run;
    }
    static std::vector<json> Events(const Run& run, const std::string& name) {
        std::vector<json> out;
        for (const auto& j : run.result.trace)
            if (j.value("type", "") == "event" && j.value("name", "") == name) out.push_back(j);
        return out;
    }
    // The "level N: pieces" lines of every level load.
    static std::vector<std::string> Layouts(const Run& run) {
        std::vector<std::string> out;
        for (const auto& j : run.result.trace)
            if (j.value("type", "") == "log" && j.value("msg", "").rfind("level ", 0) == 0)
                out.push_back(j.value("msg", ""));
        return out;
    }
    static std::vector<std::string> Complaints(const Run& run) {
        std::vector<std::string> out;
        for (const auto& j : run.result.trace)
            if (j.value("type", "") == "log" && j.value("kind", "") != "log")
                out.push_back(j.value("msg", ""));
        return out;
    }
    static std::string Winner(const Run& run) {
        const auto wins = Events(run, "PlayerWin");
        return wins.empty() ? "" : wins[0]["args"][0].get<std::string>();
    }

    legrace::testing::TestDir dir_{"legrace-e2e-loop-"};
};

TEST_F(LevelLoopHarnessTest, LevelOneWonWithAGoodStrokePaysTheGoldAndTheSavedGameStartsOnLevelTwo) {
    const Run run = Play(std::string("@LoadScene+2.5 tap UIMain/n29\n") + "@MatchPre+5 " + kGoodStroke +
                             "\n"
                             "@StartSettle+1.5 tap UIWin/n1\n"
                             "@LoadScene+1 app pause\n",
                         120);
    ASSERT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(Winner(run), "Player1");
    const auto settle = Events(run, "GameSettle");
    ASSERT_EQ(settle.size(), 1u) << "the win window's claim paid nothing";
    const int multiplier = settle[0]["args"][0].get<int>();
    EXPECT_TRUE(multiplier == 2 || multiplier == 3 || multiplier == 5) << multiplier;

    // The race gold times the claim's multiplier, and the rush bonus twice.
    const int picked = static_cast<int>(Events(run, "PlayerGetGold").size());
    const int paid = run.state.value("gold", 0) - 1000;
    const int rushTwice = paid - picked * 10 * multiplier;
    EXPECT_GE(rushTwice, 0) << "paid " << paid;
    EXPECT_EQ(rushTwice % 2, 0) << "paid " << paid;
    EXPECT_EQ(run.state.value("level", 0), 2);
    EXPECT_EQ(Layouts(run).size(), 2u);
    EXPECT_TRUE(Complaints(run).empty()) << Complaints(run).front();

    // The pause saved the new level: the next start lays out level 2.
    const Run next = Play("", 6);
    EXPECT_EQ(next.state.value("level", 0), 2);
    ASSERT_EQ(Layouts(next).size(), 1u);
    EXPECT_EQ(Layouts(next)[0].rfind("level 2: ", 0), 0u) << Layouts(next)[0];
}

TEST_F(LevelLoopHarnessTest, ALostRaceShowsTheFailWindowAndItsRetryReplaysTheSameTrack) {
    // A dab loses the race; once the computer runner is home, good legs bring the runner in.
    const Run run = Play(std::string("@LoadScene+2.5 tap UIMain/n29\n") + "@MatchPre+5 " + kScribble + "\n" +
                             "@PlayerWin+0.5 " + kGoodStroke + "\n" + "@StartSettle+1.5 tap UIFailed/n2\n",
                         150);
    ASSERT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(Winner(run), "Player2");
    const auto loads = Events(run, "LoadScene");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1]["args"], json::array({false}));
    const auto layouts = Layouts(run);
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0], layouts[1]);
    EXPECT_EQ(run.state.value("level", 0), 1);
    EXPECT_EQ(run.state.value("gold", 0), 1000);
}

TEST_F(LevelLoopHarnessTest, TheResetButtonReplaysTheSameLayoutWithTheRunnersBackAtTheStart) {
    const Run run = Play(std::string("@LoadScene+2.5 tap UIMain/n29\n") + "@MatchPre+5 " + kGoodStroke +
                             "\n"
                             "@MatchStart+1.5 tap UIGame/n5\n",
                         14, "--level 4");
    ASSERT_EQ(run.result.exitCode, 0);
    ASSERT_EQ(Events(run, "ResetScene").size(), 1u);
    const auto layouts = Layouts(run);
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0].rfind("level 4: ", 0), 0u);
    EXPECT_EQ(layouts[0], layouts[1]);
    // Back at the start, at rest, the home screen up again.
    const json& human = run.state["runners"]["Player1"];
    EXPECT_LT(human["position"][0].get<double>(), 5.0) << human.dump();
    EXPECT_TRUE(run.state["panels"].value("UIMain", false));
}

TEST_F(LevelLoopHarnessTest, LevelTenIsRacedAloneOverTheGoldLine) {
    const Run run =
        Play(std::string("@LoadScene+2.5 tap UIMain/n29\n") + "@MatchPre+3.6 " + kGoodStroke + "\n", 90,
             "--level 10");
    ASSERT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(Winner(run), "Player1");
    EXPECT_GT(Events(run, "PlayerGetGold").size(), 5u) << "the gold line was not picked up";
    for (const auto& e : Events(run, "PlayerPosChange"))
        EXPECT_EQ(e["args"][0], "Player1") << "the computer runner moved on a gold level";
    // A level that is a multiple of 5 ends in the chest window.
    EXPECT_TRUE(run.state["windows"].value("UIBox", false)) << run.state.dump();
}

TEST_F(LevelLoopHarnessTest, TheGameRunsSlowWhileTheFingerIsOnThePad) {
    // The finger goes down on the pad after the count-down and is still down when the run ends.
    const Run run = Play("@LoadScene+2.5 tap UIMain/n29\n@MatchPre+5 pointer down @UIGame/n8 0.5 0.5\n", 16);
    ASSERT_EQ(run.result.exitCode, 0);
    EXPECT_FLOAT_EQ(run.state.value("timeScale", 0.f), 0.4f);
    const Run lifted =
        Play("@LoadScene+2.5 tap UIMain/n29\n@MatchPre+5 " + std::string(kGoodStroke) + "\n", 16);
    EXPECT_FLOAT_EQ(lifted.state.value("timeScale", 0.f), 1.f);
}

}  // namespace
