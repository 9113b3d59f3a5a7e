// Small promises of a race, kept through the real binary with scripted taps and strokes: what a
// level load started ends with the next one, the pad does what the finger does, and the sound.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

class RacePromisesTest : public ::testing::Test {
  protected:
    struct Run {
        std::vector<nlohmann::json> trace;
        nlohmann::json state;
    };
    Run Play(const std::string& options, const std::string& script, double seconds) {
        std::ofstream(dir_ / "input.txt") << script;
        const std::string command = std::string(LEGRACE_BINARY) + " --headless " + options + " --data-dir '" +
                                    (dir_ / "data").string() + "' --input '" + (dir_ / "input.txt").string() +
                                    "' --seconds " + std::to_string(seconds) + " --dump-state '" +
                                    (dir_ / "state.json").string() + "' --trace - 2>/dev/null";
        Run run;
        const auto result = legrace::testing::RunCommand(command);
        EXPECT_EQ(result.exitCode, 0) << result.out;
        run.trace = result.trace;
        std::ifstream in(dir_ / "state.json");
        run.state = nlohmann::json::parse(in, nullptr, false);
        return run;
    }
    // Real times of the sends of one event.
    static std::vector<double> Sent(const Run& run, const std::string& name) {
        std::vector<double> times;
        for (const auto& j : run.trace)
            if (j.value("type", "") == "event" && j.value("name", "") == name)
                times.push_back(j.value("t", 0.0));
        return times;
    }

    legrace::testing::TestDir dir_{"legrace-e2e-promises-"};
};

// A gold level reset just after its home screen came up (start, then the race screen's reset):
// the old load's timer lays no second gold line on the rebuilt lane, and the old pre-race's wait
// for a lift of the finger does not start the race on the next start tap.
TEST_F(RacePromisesTest, AResetOnAGoldLevelLeavesOneGoldLineAndNoEarlyStart) {
    const Run run = Play("--level 10",
                         "@LoadScene+1.55 tap UIMain/n29\n"
                         "@MatchPre+0.2 tap UIGame/n5\n"
                         "@LoadScene+2.5 tap UIMain/n29\n",
                         14);
    ASSERT_TRUE(run.state.is_object());
    ASSERT_EQ(Sent(run, "ResetScene").size(), 1u);
    EXPECT_EQ(run.state["goldLine"]["lines"], 1);
    EXPECT_GT(run.state["goldLine"]["coins"].get<int>(), 20);
    const std::vector<double> pressed = Sent(run, "MatchPre");
    ASSERT_EQ(pressed.size(), 2u);
    for (double started : Sent(run, "MatchStart"))
        EXPECT_GE(started - pressed.back(), 0.5) << "the race started on the start tap";
}

}  // namespace
