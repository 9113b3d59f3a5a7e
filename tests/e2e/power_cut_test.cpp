// The real binary, playing with the bot and saving again and again, killed with SIGKILL at
// random moments as a power cut would stop it: after every kill the progress file must hold a
// valid record, the next start must load it, and the level must never go back.
// LEGRACE_POWER_CUT_CYCLES sets the number of kills (24 here; 1000 for a long run).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/asset_copy.h"
#include "tests/e2e/support/test_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Starts the binary with its output in files; returns its pid.
pid_t Start(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The level of a valid progress record, or -1 with the reason.
int LevelOf(const std::string& text, std::string& why) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object: " + text.substr(0, 200);
        return -1;
    }
    if (!j.contains("Level") || !j["Level"].is_number_integer() || !j.contains("GoldNumber") ||
        !j["GoldNumber"].is_number_integer() || !j.contains("SkinList") || !j["SkinList"].is_array() ||
        !j.contains("UseSkinName") || !j["UseSkinName"].is_string()) {
        why = "not a whole record: " + text;
        return -1;
    }
    return j["Level"].get<int>();
}

TEST(PowerCutTest, EveryKillLeavesAValidRecordWhoseLevelNeverGoesBack) {
    legrace::testing::TestDir dir("legrace-e2e-power-cut-");
    const int cycles = EnvInt("LEGRACE_POWER_CUT_CYCLES", 24);
    const unsigned seed = unsigned(EnvInt("LEGRACE_POWER_CUT_SEED", 23));
    std::mt19937 random(seed);
    // A save (focus lost) every half second of play, each a few milliseconds of real time on
    // its flushes: many kills land inside one, and the bot still wins a level within a kill's
    // reach.
    const fs::path script = dir / "saves.txt";
    {
        std::ofstream s(script);
        for (int i = 1; i < 4000; ++i)
            s << i * 0.5 << " app focus-lost\n" << i * 0.5 + 0.02 << " app focus-gained\n";
    }
    const fs::path data = dir / "data";
    const fs::path file = data / "PlayerData.json";
    int highest = 1, leftTemporaries = 0, startsLoadingARecord = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle) + " of seed " + std::to_string(seed));
        const fs::path err = dir / "stderr.txt";
        const pid_t pid = Start({LEGRACE_BINARY, "--headless", "--bot", "--seconds", "100000", "--data-dir",
                                 data.string(), "--input", script.string()},
                                dir / "stdout.txt", err);
        ASSERT_GT(pid, 0);
        if (cycle % 3 == 2) {
            // Every third run lives until it has saved a level won, however slow the machine,
            // so that the level has somewhere to go back from; then a random moment after.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            std::string why;
            while (std::chrono::steady_clock::now() < until &&
                   LevelOf(legrace::testing::ReadWhole(file), why) <= highest)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        } else {
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 400000)(random)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Died of the kill, not of anything before it.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status << "\n"
                                                                        << legrace::testing::ReadWhole(err);
        const std::string log = legrace::testing::ReadWhole(err);
        // This start read what the previous kill left, and found a record in it.
        EXPECT_EQ(log.find("is not a valid progress record"), std::string::npos) << log.substr(0, 2000);
        EXPECT_EQ(log.find("cannot be read"), std::string::npos) << log.substr(0, 2000);
        if (log.find("{\"Name\":") != std::string::npos) ++startsLoadingARecord;
        for (const auto& e : fs::directory_iterator(data)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
            leftTemporaries += name.find(".tmp") != std::string::npos;
        }
        if (!fs::exists(file)) {
            EXPECT_EQ(highest, 1) << "the progress file is gone";
            continue;
        }
        std::string why;
        const int level = LevelOf(legrace::testing::ReadWhole(file), why);
        ASSERT_GE(level, 1) << why;
        EXPECT_GE(level, highest) << "the level went back";
        highest = std::max(highest, level);
    }
    // A last start, run to its end: it loads the record and clears what the kills left.
    const fs::path err = dir / "stderr.txt";
    const pid_t pid = Start({LEGRACE_BINARY, "--headless", "--seconds", "3", "--data-dir", data.string()},
                            dir / "stdout.txt", err);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << legrace::testing::ReadWhole(err);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    std::cout << "[ power cut ] " << cycles << " kills, highest level " << highest << ", " << leftTemporaries
              << " left a temporary behind, " << startsLoadingARecord << " starts loaded a saved record\n";
    EXPECT_GT(highest, 1) << "the bot never got past level 1: the kills tested too little";
}

}  // namespace
