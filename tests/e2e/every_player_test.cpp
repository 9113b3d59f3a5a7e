// What every player meets beyond the level loop, through the real binary: a race that pauses
// while the app is away, the back key's pause panel and quit question, the language taken from
// the system or from settings and kept across a restart, and the home screen's music as the
// real mixer writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kStartRace =
    "@LoadScene+2.5 tap UIMain/n29\n"
    "@MatchPre+5 stroke 0.5 @UIGame/n8 0.1 0.5 0.9 0.5\n";

class EveryPlayerTest : public ::testing::Test {
  protected:
    struct Run {
        legrace::testing::RunResult result;
        json state;
    };

    // `env` goes before the command ("LANG=en_US.UTF-8"); `options` after the harness's own.
    Run Play(const std::string& script, double seconds, const std::string& options = "",
             const std::string& env = "LANG=C LANGUAGE=") {
        const fs::path input = dir_ / "input.txt", dump = dir_ / "state.json";
        std::ofstream(input) << script;
        fs::remove(dump);
        Run run;
        run.result = legrace::testing::RunCommand(
            "env " + env + " " + std::string(LEGRACE_BINARY) + " --headless --seed 5 --data-dir '" +
            (dir_ / "data").string() + "' --input '" + input.string() + "' --dump-state '" + dump.string() +
            "' --seconds " + std::to_string(seconds) + " " + options + " --trace - 2>/dev/null");
        std::ifstream in(dump);
        run.state = json::parse(in, nullptr, false);
        return run;
    }
    static size_t Count(const Run& run, const std::string& event) {
        size_t n = 0;
        for (const auto& j : run.result.trace)
            if (j.value("type", "") == "event" && j.value("name", "") == event) ++n;
        return n;
    }
    // Seconds of the first `event` in the trace; negative when there is none.
    static double TimeOf(const Run& run, const std::string& event) {
        for (const auto& j : run.result.trace)
            if (j.value("type", "") == "event" && j.value("name", "") == event) return j.value("t", -1.0);
        return -1;
    }
    static float X(const Run& run) { return run.state["runners"]["Player1"]["position"][0].get<float>(); }
    std::string Save() const {
        std::ifstream in(dir_ / "data" / "PlayerData.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    legrace::testing::TestDir dir_{"legrace-e2e-player-"};
};

TEST_F(EveryPlayerTest, ARaceStandsStillWhileTheAppHasNoFocusAndGoesOnWhenItReturns) {
    // The race starts at about 10.6 s; the focus goes at 12 s and comes back at 14 s.
    const std::string script = std::string(kStartRace) + "12 app focus-lost\n14 app focus-gained\n";
    const Run atLoss = Play(script, 12.2);
    const Run away = Play(script, 13.9);
    const Run back = Play(script, 15);
    ASSERT_EQ(atLoss.result.exitCode, 0) << atLoss.result.out;
    ASSERT_EQ(Count(atLoss, "MatchStart"), 1u) << atLoss.result.out;
    EXPECT_EQ(away.state["timeScale"], 0.0);
    EXPECT_FLOAT_EQ(X(away), X(atLoss)) << "no step while the app is away";
    EXPECT_EQ(back.state["timeScale"], 1.0);
    EXPECT_GT(X(back), X(away) + 2) << "the race goes on";
    EXPECT_EQ(back.state["windows"].value("UIPause", false), false)
        << "no panel for a pause the player did not ask for";
}

TEST_F(EveryPlayerTest, AFocusLossDuringTheCountDownHoldsItAndTheRaceStartsOnlyOnceItHasRunOut) {
    // The count-down (a second of matching, then 3, 2, 1) puts up the pad; the first legs drawn
    // on it start the race. The player tries legs every 0.6 s from the count-down's start on.
    const std::string tap = "@LoadScene+2.5 tap UIMain/n29\n";
    const double pre = TimeOf(Play(tap, 7), "MatchPre");
    ASSERT_GT(pre, 0);
    // Lines in time order, with `extra` (seconds after the count-down's start, line) among them.
    auto script = [&tap, pre](std::vector<std::pair<double, std::string>> extra) {
        for (int i = 0; i < 22; ++i)
            extra.emplace_back(0.2 + 0.6 * i, "stroke 0.3 @UIGame/n8 0.1 0.5 0.9 0.5");
        std::stable_sort(extra.begin(), extra.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text = tap;
        for (const auto& [after, line] : extra)
            text += std::to_string(pre + after) + " " + line + "\n";
        return text;
    };
    const Run straight = Play(script({}), 20);
    // Two seconds into the count-down the app loses the focus for seven seconds.
    constexpr double kAway = 7;
    const Run paused = Play(script({{2, "app focus-lost"}, {2 + kAway, "app focus-gained"}}), 20);
    ASSERT_EQ(paused.result.exitCode, 0) << paused.result.out;
    const double base = TimeOf(straight, "MatchStart") - TimeOf(straight, "MatchPre");
    const double held = TimeOf(paused, "MatchStart") - TimeOf(paused, "MatchPre");
    ASSERT_GT(base, 4) << "no start before the count-down's end\n" << straight.result.out;
    ASSERT_GT(held, 0) << paused.result.out;
    // The pause moves the start by its own length, give or take one try.
    EXPECT_GT(held, base + kAway - 0.61) << "the start came before the count-down's rest had run; " << base;
    EXPECT_LT(held, base + kAway + 0.61) << "the start waited for more than the pause; " << base;
    EXPECT_EQ(paused.state["timeScale"], 1.0);
}

TEST_F(EveryPlayerTest, TheBackKeyPausesARaceWithAPanelThatResumesOrRestarts) {
    const std::string paused = std::string(kStartRace) + "12 key down Escape\n12.05 key up Escape\n";
    const Run stopped = Play(paused, 13);
    ASSERT_EQ(stopped.result.exitCode, 0) << stopped.result.out;
    EXPECT_TRUE(stopped.state["windows"].value("UIPause", false)) << stopped.state.dump();
    EXPECT_EQ(stopped.state["timeScale"], 0.0);
    // A focus that comes and goes meanwhile does not end the player's own pause.
    const Run stillStopped = Play(paused + "12.5 app focus-lost\n12.7 app focus-gained\n", 14);
    EXPECT_EQ(stillStopped.state["timeScale"], 0.0);
    EXPECT_FLOAT_EQ(X(stillStopped), X(stopped));

    const Run resumed = Play(paused + "13 tap UIPause/n1\n", 15);
    EXPECT_FALSE(resumed.state["windows"].value("UIPause", true));
    EXPECT_EQ(resumed.state["timeScale"], 1.0);
    EXPECT_GT(X(resumed), X(stopped) + 2);

    const Run restarted = Play(paused + "13 tap UIPause/n2\n", 20);
    EXPECT_EQ(Count(restarted, "ResetScene"), 1u);
    EXPECT_EQ(Count(restarted, "MatchPre"), 2u) << "the race is asked for again at once";
    EXPECT_EQ(restarted.state["timeScale"], 1.0);
    EXPECT_TRUE(restarted.state["panels"].value("UIGame", false));

    const Run home = Play(paused + "13 tap UIPause/n3\n", 20);
    EXPECT_EQ(Count(home, "MatchPre"), 1u);
    EXPECT_TRUE(home.state["panels"].value("UIMain", false));
}

TEST_F(EveryPlayerTest, TheBackKeyOnTheHomeScreenAsksBeforeQuitting) {
    // The home screen is up about 4 s in.
    const std::string ask = "5 key down Escape\n5.05 key up Escape\n";
    const Run asked = Play(ask, 6);
    EXPECT_TRUE(asked.state["windows"].value("UIQuit", false)) << asked.state.dump();
    const Run kept = Play(ask + "6 tap UIQuit/n2\n", 7);
    EXPECT_FALSE(kept.state["windows"].value("UIQuit", true));
    EXPECT_TRUE(kept.state["panels"].value("UIMain", false));
    // Quitting ends the run before its time and saves.
    const Run quit = Play(ask + "6 tap UIQuit/n1\n", 30);
    ASSERT_EQ(quit.result.exitCode, 0) << quit.result.out;
    double last = 0;
    for (const auto& j : quit.result.trace)
        last = std::max(last, j.value("t", 0.0));
    EXPECT_LT(last, 7) << "the game ended when asked";
    EXPECT_NE(Save().find("\"Level\""), std::string::npos) << Save();
    // In the shop the back key goes home, as the shop's home button does.
    const Run shop = Play("5 tap UIMain/n30\n6 key down Escape\n6.05 key up Escape\n", 7);
    EXPECT_TRUE(shop.state["panels"].value("UIMain", false)) << shop.state.dump();
    EXPECT_FALSE(shop.state["panels"].value("UISkin", true));
    EXPECT_FALSE(shop.state["windows"].value("UIQuit", false));
}

// The language comes from the system until the player picks one; the pick is saved and beats
// the system's from then on; --lang beats both.
TEST_F(EveryPlayerTest, TheLanguageFollowsTheSystemThenTheSettingsAcrossARestart) {
    struct Case {
        const char* env;
        const char* expected;
    };
    for (const Case& c : {Case{"LANG=en_US.UTF-8 LANGUAGE=", "en"}, Case{"LANG=zh_CN.UTF-8 LANGUAGE=", "zh"},
                          Case{"LANG=fr_FR.UTF-8 LANGUAGE=", "en"}, Case{"LANG=C LANGUAGE=", "zh"},
                          Case{"LANG=de_DE.UTF-8 LANGUAGE=de:zh", "zh"}}) {
        const Run run = Play("", 4, "", c.env);
        EXPECT_EQ(run.state.value("language", ""), c.expected) << c.env;
    }
    EXPECT_EQ(Save().find("Language"), std::string::npos) << "the system's choice is not the player's";

    // On a Chinese system the player switches to English in settings and quits.
    const Run chosen =
        Play("5 tap UIMain/n31\n5.5 tap UIMain/langBtn\n6 app quit\n", 10, "", "LANG=zh_CN.UTF-8 LANGUAGE=");
    EXPECT_EQ(chosen.state.value("language", ""), "en");
    EXPECT_NE(Save().find("\"Language\":\"en\""), std::string::npos) << Save();
    const Run again = Play("", 4, "", "LANG=zh_CN.UTF-8 LANGUAGE=");
    EXPECT_EQ(again.state.value("language", ""), "en") << "kept across the restart";
    const Run forced = Play("", 4, "--lang zh", "LANG=en_US.UTF-8 LANGUAGE=");
    EXPECT_EQ(forced.state.value("language", ""), "zh");
    EXPECT_NE(Save().find("\"Language\":\"en\""), std::string::npos) << "--lang changes no saved choice";
}

// The home screen's music on the real mixer: SDL's disk driver writes the mix as it would have
// played (real time, offscreen window). With the music switched off in the saved settings the
// mix is silence.
TEST_F(EveryPlayerTest, TheHomeScreenPlaysMusicOnTheMixerUnlessItsSwitchIsOff) {
    const auto mixOf = [this](bool musicOn) {
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "PlayerData.json")
            << std::string(
                   R"({"Name":null,"Level":1,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG")") +
                   (musicOn ? "" : R"(,"Music":false)") + "}";
        const fs::path mix = dir_ / "mix.raw";
        fs::remove(mix);
        const auto run = legrace::testing::RunCommand(
            "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + mix.string() + "' " +
            std::string(LEGRACE_BINARY) + " --scene HomePreview --data-dir '" + (dir_ / "data").string() +
            "' --seconds 2 --dump-state '" + (dir_ / "state.json").string() + "' >/dev/null 2>&1");
        EXPECT_EQ(run.exitCode, 0);
        std::ifstream in(mix, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::ifstream dump(dir_ / "state.json");
        const json state = json::parse(dump, nullptr, false);
        // 16-bit stereo at 44.1 kHz; the last second, when the home screen is surely up.
        const size_t samples = bytes.size() / 2, second = 44100 * 2;
        double sum = 0;
        size_t n = 0;
        for (size_t i = samples > second ? samples - second : 0; i < samples; ++i, ++n) {
            int16_t v;
            std::memcpy(&v, bytes.data() + 2 * i, 2);
            sum += double(v) * double(v);
        }
        return std::pair{n ? std::sqrt(sum / double(n)) / 32767.0 : -1.0, state};
    };
    const auto [on, onState] = mixOf(true);
    EXPECT_GT(on, 0.02) << "the loop sounds under everything";
    EXPECT_EQ(onState.value("music", json()).get<std::string>(), "主页音乐");
    const auto [off, offState] = mixOf(false);
    EXPECT_GE(off, 0);
    EXPECT_LT(off, 1e-4) << "switched off, nothing plays";
    EXPECT_TRUE(offState["music"].is_null());
}

}  // namespace
