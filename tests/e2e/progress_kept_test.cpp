// What the player earned survives the game being killed, through the real binary: the script's
// "app kill" ends the process as the system kills an app, with no pause, quit or save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"
#include "tests/support/folder_entries.h"

namespace {

namespace fs = std::filesystem;

struct WonLevel {
    int level = 0, goldAfter = 0, rush = 0;
};

class ProgressKeptTest : public ::testing::Test {
  protected:
    // Runs the game with these options and script lines; its trace.
    std::vector<nlohmann::json> Run(const std::string& options, const std::string& script) {
        std::ofstream(dir_ / "input.txt") << script;
        const std::string command = std::string(LEGRACE_BINARY) + " --headless " + options + " --data-dir '" +
                                    (dir_ / "data").string() + "' --input '" + (dir_ / "input.txt").string() +
                                    "' --trace - 2>/dev/null";
        return legrace::testing::RunCommand(command).trace;
    }
    nlohmann::json Saved() const {
        return nlohmann::json::parse(legrace::testing::Slurp(dir_ / "data" / "PlayerData.json"), nullptr,
                                     false);
    }
    // The bot's line for each level it won.
    static std::vector<WonLevel> Won(const std::vector<nlohmann::json>& trace) {
        static const std::regex line(R"(bot: level (\d+): won in [0-9.]+ s, gold (\d+), rush (\d+))");
        std::vector<WonLevel> won;
        for (const auto& j : trace) {
            std::smatch m;
            const std::string msg = j.value("msg", "");
            if (j.value("type", "") == "log" && std::regex_search(msg, m, line))
                won.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
        }
        return won;
    }

    legrace::testing::TestDir dir_{"legrace-e2e-kept-"};
};

// Saving as the progress changes writes nothing while nothing has: a first start up to its home
// screen (where the shop wears the worn skin again) leaves the data folder empty.
TEST_F(ProgressKeptTest, AFirstStartWritesNothingUntilSomethingChanges) {
    Run("--seconds 6", "");
    EXPECT_FALSE(fs::exists(dir_ / "data" / "PlayerData.json"));
}

// Killed in the middle of bot play: every level won before the kill is in the file, with its
// gold, and the next start begins at the level after the last one won.
TEST_F(ProgressKeptTest, AKillDuringBotPlayKeepsEveryWonLevelAndItsGold) {
    const auto trace = Run("--bot --seed 3 --seconds 200", "95 app kill\n");
    const std::vector<WonLevel> won = Won(trace);
    ASSERT_GE(won.size(), 2u) << "the bot won too little before the kill to tell";
    const nlohmann::json saved = Saved();
    ASSERT_TRUE(saved.is_object()) << "no progress file after " << won.size() << " won levels";
    EXPECT_GE(saved.value("Level", 0), won.back().level + 1);
    EXPECT_GE(saved.value("GoldNumber", 0), won.back().goldAfter);

    const auto next = Run("--bot --seed 4 --seconds 6", "");
    bool started = false;
    for (const auto& j : next)
        if (j.value("msg", "").starts_with("level ")) {
            EXPECT_TRUE(
                j.value("msg", "").starts_with("level " + std::to_string(saved.value("Level", 0)) + ":"))
                << j.value("msg", "");
            started = true;
            break;
        }
    EXPECT_TRUE(started);
}

// The shop's roll is only a show: killed during it, the game has taken the price and given the
// skin, both kept; a start after it wears nothing new yet, but owns it.
TEST_F(ProgressKeptTest, AKillDuringTheShopsRollKeepsThePriceAndTheSkinTogether) {
    std::ofstream(dir_ / "data" / "PlayerData.json")
        << R"({"Level":4,"GoldNumber":1000,"SkinList":["PIG","Rabbit"],"UseSkinName":"PIG"})";
    Run("--scene SkinShopPreview --seconds 5", "0.5 tap UISkin/n7\n1.5 app kill\n");
    const nlohmann::json saved = Saved();
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved.value("GoldNumber", -1), 0);
    ASSERT_EQ(saved["SkinList"].size(), 3u) << saved.dump();
    EXPECT_NE(saved["SkinList"][2], "PIG");
    EXPECT_NE(saved["SkinList"][2], "Rabbit");
    EXPECT_EQ(saved["Level"], 4);
}

// Every won level pays its rush bonus: the winner's run-out crosses every rush board, on the
// levels and seeds where it used to stop dead on the join of the rush piece or fly off the end.
TEST_F(ProgressKeptTest, EveryWonLevelPaysTheRushBonus) {
    struct Case {
        const char* options;
        size_t levels;
    };
    const Case cases[] = {
        {"--seed 1 --seconds 150", 4},          {"--seed 2 --seconds 60", 1},
        {"--seed 3 --seconds 60", 1},           {"--seed 6 --seconds 60", 1},
        {"--level 2 --seed 1 --seconds 60", 1}, {"--level 4 --seed 6 --seconds 60", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        const auto trace = Run(std::string("--bot ") + c.options, "");
        const std::vector<WonLevel> won = Won(trace);
        ASSERT_GE(won.size(), c.levels);
        for (const WonLevel& w : won)
            EXPECT_EQ(w.rush, 100) << "level " << w.level;
        // The result window comes about a second after the human's finish, not after a fall
        // back to the start.
        double finished = -1;
        for (const auto& j : trace) {
            if (j.value("type", "") != "event") continue;
            const std::string name = j.value("name", "");
            if (name == "MatchEnd" && j["args"][0] == "Player1") finished = j.value("t", 0.0);
            if (name == "StartSettle" && finished >= 0) {
                EXPECT_LT(j.value("t", 0.0) - finished, 2.5);
                finished = -1;
            }
        }
    }
}

}  // namespace
