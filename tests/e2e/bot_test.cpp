// The autoplay bot through the real binary, headless: it plays the whole level loop through the
// screens (start, the drawing pad, the reward), so a run shows the loop holding together: legs
// in world units from the pad, races won, gold paid, levels advancing, and nothing logged as
// wrong on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"

namespace {

namespace fs = std::filesystem;

TEST(BotTest, PlaysLevelAfterLevelThroughTheScreens) {
    const fs::path dir = fs::temp_directory_path() / "legrace-e2e-bot";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path dump = dir / "state.json";
    const legrace::testing::RunResult run = legrace::testing::RunCommand(
        std::string(LEGRACE_BINARY) + " --headless --bot --seed 3 --seconds 150 --data-dir '" +
        (dir / "data").string() + "' --dump-state '" + dump.string() + "' --trace - 2>/dev/null");
    ASSERT_EQ(run.exitCode, 0);

    int strokes = 0, won = 0;
    for (const nlohmann::json& line : run.trace) {
        const std::string type = line.value("type", "");
        if (type == "log") {
            const std::string kind = line.value("kind", ""), msg = line.value("msg", "");
            EXPECT_TRUE(kind == "log") << kind << ": " << msg;
            if (msg.find("bot: level") == 0 && msg.find(": won in") != std::string::npos) ++won;
        } else if (type == "event" && line.value("name", "") == "SetLegs") {
            // A stroke across the pad is a few world units in front of the UI camera; screen
            // pixels here would build legs hundreds of units long.
            ++strokes;
            const nlohmann::json& points = line["args"][0];
            ASSERT_GE(points.size(), 2u);
            const float dx = points.back()[0].get<float>() - points.front()[0].get<float>();
            EXPECT_GT(dx, 1.f);
            EXPECT_LT(dx, 10.f);
        }
    }
    EXPECT_GE(strokes, 3);
    EXPECT_GE(won, 2);

    std::ifstream in(dump);
    const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_GE(state.value("level", 0), 3);
    EXPECT_GT(state.value("gold", 0), 0);
    fs::remove_all(dir);
}

// A chest level: the bot taps the chest open faster than its bar drains and claims it, so
// the level is paid through the settlement, never left without gold.
TEST(BotTest, TapsTheChestOfLevelFiveOpenAndClaimsIt) {
    const fs::path dir = fs::temp_directory_path() / "legrace-e2e-bot-chest";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const legrace::testing::RunResult run = legrace::testing::RunCommand(
        std::string(LEGRACE_BINARY) + " --headless --bot --level 5 --seed 3 --seconds 60 --data-dir '" +
        (dir / "data").string() + "' --trace - 2>/dev/null");
    ASSERT_EQ(run.exitCode, 0);

    bool settled = false, claimed = false, won = false;
    for (const nlohmann::json& line : run.trace) {
        const std::string type = line.value("type", ""), name = line.value("name", "");
        if (type == "log") {
            const std::string kind = line.value("kind", ""), msg = line.value("msg", "");
            EXPECT_TRUE(kind == "log") << kind << ": " << msg;
            won = won || msg.find("bot: level 5: won") == 0;
        } else if (type == "event" && name == "StartSettle") {
            settled = true;
        } else if (type == "event" && name == "GameSettle" && settled && !won) {
            claimed = true;
            EXPECT_EQ(line["args"], nlohmann::json::array({2}));
        }
    }
    EXPECT_TRUE(won) << "level 5 was not won in time";
    EXPECT_TRUE(claimed) << "the chest was never claimed";
    fs::remove_all(dir);
}

// The bot's plans, through the real binary: drawing only the short bar loses to the computer
// runner, and picking the piece table's fastest shape for each stretch between check points
// wins, redrawing as it goes.
TEST(BotTest, AShortBarLosesAndTheTablesBestShapePerStretchWins) {
    struct Case {
        const char* plan;
        bool wins;
    };
    for (const Case& c : {Case{"short", false}, Case{"best", true}}) {
        const fs::path dir = fs::temp_directory_path() / (std::string("legrace-e2e-bot-plan-") + c.plan);
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const legrace::testing::RunResult run =
            legrace::testing::RunCommand(std::string(LEGRACE_BINARY) + " --headless --bot-plan " + c.plan +
                                         " --level 12 --seed 12 --seconds 90 " + "--data-dir '" +
                                         (dir / "data").string() + "' --trace - 2>/dev/null");
        ASSERT_EQ(run.exitCode, 0) << c.plan;
        std::string result;
        int stretches = 0;
        for (const nlohmann::json& line : run.trace) {
            if (line.value("type", "") != "log") continue;
            const std::string msg = line.value("msg", "");
            if (result.empty() && msg.starts_with("bot: level 12: ")) result = msg;
            if (msg.starts_with("bot: stretch ")) ++stretches;
        }
        if (c.wins) {
            EXPECT_TRUE(result.starts_with("bot: level 12: won")) << c.plan << ": " << result;
            EXPECT_GE(stretches, 2) << "level 12 has a check point: new legs after it";
        } else {
            // Slower than the computer: lost, or still on the way when the run ends.
            EXPECT_FALSE(result.starts_with("bot: level 12: won")) << c.plan << ": " << result;
            EXPECT_EQ(stretches, 0);
        }
        fs::remove_all(dir);
    }
}

}  // namespace
