// A screen whose top is covered by a notch: the host's safe-area insets keep the top bars and
// the buttons clear of it, and taps still find the buttons where they are drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

class SafeAreaTest : public ::testing::Test {
  protected:
    legrace::testing::RunResult Play(const std::string& scene, const std::string& script,
                                     const std::string& insets) {
        const auto input = dir_ / "input.txt";
        std::ofstream(input) << script;
        return legrace::testing::RunCommand(
            std::string(LEGRACE_BINARY) + " --headless --data-dir '" + (dir_ / "data").string() +
            "' --scene " + scene + (insets.empty() ? "" : " --safe-insets " + insets) + " --input '" +
            input.string() + "' --seconds 2 --trace - 2>/dev/null");
    }
    // "locate PATH x y w h ..." log lines, by path (screen pixels, origin top left).
    static std::map<std::string, Box> Located(const legrace::testing::RunResult& run) {
        std::map<std::string, Box> out;
        for (const auto& j : run.trace) {
            const std::string msg = j.value("msg", "");
            if (msg.rfind("locate ", 0) != 0) continue;
            std::istringstream words(msg.substr(7));
            std::string path;
            Box b;
            words >> path >> b.x >> b.y >> b.w >> b.h;
            out[path] = b;
        }
        return out;
    }

    legrace::testing::TestDir dir_{"legrace-e2e-safe-"};
};

TEST_F(SafeAreaTest, TheBarsAndButtonsKeepClearOfATopNotch) {
    struct Case {
        const char* scene;
        const char* paths;
    };
    const Case cases[] = {
        {"HomePreview", "UIMain/n22 UIMain/n31 UIMain/n24 UIMain/n30 UIMain/n29"},
        {"RacePreview", "UIGame/n3 UIGame/n4 UIGame/n5 UIGame/n9 UIGame/n10"},
    };
    for (const Case& c : cases) {
        const std::string script = std::string("1.5 locate ") + c.paths + "\n";
        const auto covered = Located(Play(c.scene, script, ""));
        const auto clear = Located(Play(c.scene, script, "0,120,0,0"));
        ASSERT_EQ(clear.size(), 5u) << c.scene;
        double highest = 1e9;
        for (const auto& [path, box] : clear) {
            EXPECT_GE(box.y, 120.0) << path;
            EXPECT_LE(box.x + box.w, 1080.5) << path;
            EXPECT_LE(box.y + box.h, 1920.5) << path;
            highest = std::min(highest, covered.at(path).y);
        }
        // Without the insets the top bar reaches into the band, so the check above means something.
        EXPECT_LT(highest, 120.0) << c.scene;
    }
}

TEST_F(SafeAreaTest, ATapFindsTheStartButtonWhereTheInsetsMovedIt) {
    const auto run = Play("HomePreview", "1.0 tap UIMain/n29\n", "40,120,40,90");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int matches = 0;
    for (const auto& j : run.trace)
        matches += j.value("type", "") == "event" && j.value("name", "") == "MatchPre";
    EXPECT_EQ(matches, 1) << run.out;
}

}  // namespace
