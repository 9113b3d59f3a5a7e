// Small promises of a race, kept through the real binary with scripted taps and strokes: what a
// level load started ends with the next one, the pad does what the finger does, and the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

constexpr const char* kStartLevel = "@LoadScene+2.5 tap UIMain/n29\n";
constexpr const char* kVeeStroke = "stroke 0.5 @UIGame/n8 0.1 0.2 0.5 0.8 0.9 0.2";

// A swipe from above the pad onto it, and taps on the pad after a V stroke: neither sets legs of
// nothing, and no tap adds a foot.
TEST_F(RacePromisesTest, ASwipeOntoThePadAndTapsOnItLeaveTheLegsAsTheyAre) {
    const std::string race = std::string(kStartLevel) + "@MatchPre+5 " + kVeeStroke + "\n";
    const Run drawn = Play("--level 1 --seed 2", race, 16);
    const Run run = Play("--level 1 --seed 2",
                         race +
                             "@MatchStart+1 stroke 0.3 @UIGame/n8 0.5 -0.6 0.5 0.5\n"
                             "@PlayerPosChange+1 tap UIGame/n8\n"
                             "@PlayerPosChange+0.5 tap UIGame/n8\n"
                             "@PlayerPosChange+0.5 tap UIGame/n8\n"
                             "@PlayerPosChange+0.5 tap UIGame/n8\n",
                         16);
    ASSERT_TRUE(run.state.is_object());
    ASSERT_TRUE(drawn.state.is_object());
    ASSERT_EQ(Sent(run, "MatchStart").size(), 1u);
    size_t strokes = 0;
    for (const auto& j : run.trace)
        if (j.value("type", "") == "event" && j.value("name", "") == "SetLegs") {
            ++strokes;
            EXPECT_FALSE(j["args"][0].empty()) << "legs of an empty stroke";
        }
    EXPECT_EQ(strokes, 5u) << "the stroke and four taps";
    const int parts = drawn.state["runners"]["Player1"]["legParts"].get<int>();
    EXPECT_GE(parts, 3) << "segments and a foot";
    EXPECT_EQ(run.state["runners"]["Player1"]["legParts"], parts) << "the taps stacked feet";
}

// A finger held on the pad across the finish line: the slow motion ends with the human's
// finish, the result window comes as soon as ever, and the lift after it sets no legs.
TEST_F(RacePromisesTest, AFingerHeldAcrossTheFinishNeitherSlowsTheEndNorSetsLegs) {
    const Run run = Play("--level 1 --seed 2",
                         std::string(kStartLevel) + "@MatchPre+5 stroke 0.5 @UIGame/n8 0.05 0.5 0.95 0.5\n" +
                             "@MatchStart+15 pointer down @UIGame/n8 0.5 0.5\n"
                             "@StartSettle+1 pointer move @UIGame/n8 0.8 0.4\n"
                             "+0.2 pointer up @UIGame/n8 0.8 0.4\n",
                         70);
    ASSERT_TRUE(run.state.is_object());
    double humanFinish = -1;
    for (const auto& j : run.trace)
        if (j.value("name", "") == "MatchEnd" && j["args"][0] == "Player1") humanFinish = j.value("t", 0.0);
    ASSERT_GE(humanFinish, 0) << "the human never finished";
    const std::vector<double> settled = Sent(run, "StartSettle");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_LT(settled[0] - humanFinish, 2.5) << "the run-out in slow motion";
    for (double t : Sent(run, "SetLegs"))
        EXPECT_LT(t, humanFinish) << "legs set after the finish";
    EXPECT_EQ(run.state["timeScale"], 1.0);
}

// Legs of a scribble crawl along while the computer runner finishes: five seconds later the
// race screen nudges the player to redraw (the pad's hint and a line), and the race goes on.
TEST_F(RacePromisesTest, AFewSecondsStuckAfterTheComputersFinishTheScreenSaysToRedraw) {
    const std::string race =
        std::string(kStartLevel) + "@MatchPre+5 stroke 0.2 @UIGame/n8 0.5 0.5 0.53 0.52\n";
    const Run soon = Play("--level 1 --seed 2", race + "@PlayerWin+3 app quit\n", 60);
    const Run later = Play("--level 1 --seed 2", race + "@PlayerWin+6 app quit\n", 60);
    ASSERT_TRUE(soon.state.is_object());
    ASSERT_TRUE(later.state.is_object());
    ASSERT_EQ(Sent(later, "PlayerWin").size(), 1u) << "the computer never finished";
    EXPECT_EQ(soon.state["nudge"]["on"], false);
    EXPECT_EQ(later.state["nudge"]["on"], true);
    EXPECT_EQ(later.state["nudge"]["hint"], true);
    EXPECT_FALSE(later.state["nudge"]["line"].get<std::string>().empty());
    EXPECT_EQ(later.state["panels"]["UIGame"], true);
    EXPECT_TRUE(Sent(later, "StartSettle").empty());
}

// The sound as it leaves the mixer: a windowed run (offscreen) on SDL's disk audio driver, which
// writes the real mix to a file as it plays, in real time.
class RaceSoundTest : public RacePromisesTest {
  protected:
    struct Mix {
        size_t samples = 0, fullScale = 0;
        double peak = 0;
        int goldTaken = 0;
        double raced = 0;  // real seconds from the race's start to the end of the run
    };
    Mix Listen(const std::string& options, const std::string& script, double seconds) {
        std::ofstream(dir_ / "input.txt") << script;
        const std::string raw = (dir_ / "mix.raw").string();
        const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                                    raw + "' " + std::string(LEGRACE_BINARY) + " " + options +
                                    " --data-dir '" + (dir_ / "data").string() + "' --input '" +
                                    (dir_ / "input.txt").string() + "' --seconds " + std::to_string(seconds) +
                                    " --trace - 2>/dev/null";
        const auto result = legrace::testing::RunCommand(command);
        EXPECT_EQ(result.exitCode, 0);
        Mix mix;
        double started = -1, last = 0;
        for (const auto& j : result.trace) {
            mix.goldTaken += j.value("name", "") == "PlayerGetGold";
            if (j.value("name", "") == "MatchStart") started = j.value("t", 0.0);
            last = std::max(last, j.value("t", 0.0));
        }
        if (started >= 0) mix.raced = last - started;
        std::ifstream in(raw, std::ios::binary);
        for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) {
            ++mix.samples;
            mix.fullScale += s >= 32767 || s <= -32767;
            mix.peak = std::max(mix.peak, std::abs(double(s)) / 32767.0);
        }
        return mix;
    }
};

// The music and sound switches off on the home screen (in the settings; their clicks are heard
// while the sound is still on), then, on the next start, level 2, whose accelerator lies just
// ahead of the start: not a sample is heard, the boost included.
TEST_F(RaceSoundTest, WithTheSoundSwitchedOffARaceIsSilent) {
    const Run switched = Play("--level 2",
                              "@LoadScene+2.5 tap UIMain/n31\n@DrawLineEnd+0.3 tap UIMain/n33\n"
                              "@DrawLineEnd+0.3 tap UIMain/soundBtn\n@DrawLineEnd+0.3 tap UIMain/n31\n"
                              "@DrawLineEnd+0.5 app quit\n",
                              10);
    ASSERT_TRUE(switched.state.is_object());
    ASSERT_TRUE(switched.state["music"].is_null()) << "the music switch did not take";
    // Each tap anchored on the release before it: the windowed run keeps real time, however
    // slowly the machine draws.
    const Mix mix = Listen("--level 2",
                           "@LoadScene+2.5 tap UIMain/n29\n"
                           "@MatchPre+5 stroke 0.5 @UIGame/n8 0.05 0.5 0.95 0.5\n",
                           18);
    ASSERT_GE(mix.raced, 2.0) << "the race did not get past its accelerator";
    ASSERT_GT(mix.samples, 44100u * 2 * 10) << "no mix written";
    EXPECT_EQ(mix.peak, 0.0);
}

// A gold level's line of coins taken at speed, each coin's sound over the last: the mix stays
// below full scale (the mixer used to clip thousands of samples of it) and is still heard.
TEST_F(RaceSoundTest, CoinsTakenInARowNeverClip) {
    const Mix mix = Listen("--level 10",
                           "@LoadScene+2.5 tap UIMain/n29\n@MatchPre+0.8 tap UIGame/n8\n"
                           "@MatchStart+3.2 stroke 0.3 @UIGame/n8 0.05 0.5 0.95 0.5\n",
                           17);
    EXPECT_GT(mix.goldTaken, 10);
    EXPECT_EQ(mix.fullScale, 0u);
    EXPECT_LT(mix.peak, 0.95);
    EXPECT_GT(mix.peak, 0.5);
}

}  // namespace
