// The harness's taps and strokes against the home and race screens, through the real binary
// and the screens' preview scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;

class ScreensHarnessTest : public ::testing::Test {
  protected:
    // Each call writes the script anew and starts the given scene directly, so the script times
    // count from the start of that scene and not from the normal start-up.
    legrace::testing::RunResult Play(const std::string& scene, const std::string& script, double seconds) {
        const fs::path input = dir_ / "input.txt";
        std::ofstream(input) << script;
        return legrace::testing::RunCommand(std::string(LEGRACE_BINARY) + " --headless --data-dir '" +
                                            (dir_ / "data").string() + "' --scene " + scene + " --input '" +
                                            input.string() + "' --seconds " + std::to_string(seconds) +
                                            " --trace - 2>/dev/null");
    }
    static std::vector<nlohmann::json> Events(const legrace::testing::RunResult& run,
                                              const std::string& name) {
        std::vector<nlohmann::json> out;
        for (const auto& j : run.trace)
            if (j.value("type", "") == "event" && j.value("name", "") == name) out.push_back(j);
        return out;
    }
    // Counts a log line of any kind but the plain "log" one, including a line with no kind at all,
    // so a test can demand a run without complaints.
    static bool Warned(const legrace::testing::RunResult& run) {
        for (const auto& j : run.trace)
            if (j.value("type", "") == "log" && j.value("kind", "") != "log") return true;
        return false;
    }

    legrace::testing::TestDir dir_{"legrace-e2e-"};
};

TEST_F(ScreensHarnessTest, ATapOnTheStartButtonAsksForAMatch) {
    const auto run = Play("HomePreview", "1.0 tap UIMain/n29\n", 1.5);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto matches = Events(run, "MatchPre");
    // One tap must give one request: a button that answered both the press and the release would
    // show two. The run goes on for half a second after the tap, which leaves time for a second
    // event to appear.
    ASSERT_EQ(matches.size(), 1u) << run.out;
    EXPECT_NEAR(matches[0].value("t", 0.0), 1.0, 0.1);
    EXPECT_FALSE(Warned(run)) << run.out;
}

TEST_F(ScreensHarnessTest, AStrokeOverThePadSetsTheLegsOnceTheCountDownIsOver) {
    // The pad is up 5.5 s after the match starts: 1 s of matching, 3 of count-down, 0.5 of growth.
    const auto run = Play("RacePreview", "5.0 stroke 0.6 @UIGame/n8 0.1 0.5 0.9 0.5\n", 6.0);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto legs = Events(run, "SetLegs");
    ASSERT_EQ(legs.size(), 1u) << run.out;
    // The stroke starts at 5.0 and lasts 0.6, so the legs are expected when the finger lifts at
    // 5.6, not when it goes down.
    EXPECT_NEAR(legs[0].value("t", 0.0), 5.6, 0.1);
    const auto& stroke = legs[0]["args"][0];
    // The stroke is a straight line, so only its two ends may remain, however many positions the
    // pointer passed through. They keep the drawing order, which makes the difference in x below
    // positive for a stroke from 0.1 to 0.9.
    ASSERT_EQ(stroke.size(), 2u) << legs[0].dump();
    EXPECT_GT(stroke[1][0].get<double>() - stroke[0][0].get<double>(), 4.0);  // most of the pad's width
}

}  // namespace
