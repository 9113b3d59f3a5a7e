// Drives the real binary through its command line, as CI, bots and bug reports do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;

using legrace::testing::RunCommand;
using legrace::testing::RunResult;

// A test can start the binary more than once on the same dir_, which is how a save made by one run
// reaches the next.
class HarnessTest : public ::testing::Test {
  protected:
    RunResult Legrace(const std::string& args) {
        // stderr is dropped, so these tests judge a run by its exit code, its trace and the files
        // it leaves. The trace stays empty unless args holds "--trace -".
        const std::string command = std::string(LEGRACE_BINARY) + " --headless --data-dir '" +
                                    (dir_ / "data").string() + "' " + args + " 2>/dev/null";
        return RunCommand(command);
    }
    fs::path Script(const std::string& text) {
        const fs::path p = dir_ / "input.txt";
        // The stream is a temporary that closes at the end of the statement, so the script is on
        // disk before the binary starts. A second call replaces the first script.
        std::ofstream(p) << text;
        return p;
    }
    // A file that cannot be opened gives an empty string, so a comparison with the expected text
    // fails and shows it.
    std::string Read(const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Copies the matching events in trace order, so a test can check how many there were as well
    // as what they carried.
    static std::vector<nlohmann::json> Events(const RunResult& run, const std::string& name) {
        std::vector<nlohmann::json> out;
        for (const auto& j : run.trace)
            if (j.value("type", "") == "event" && j.value("name", "") == name) out.push_back(j);
        return out;
    }
    static bool Logged(const RunResult& run, const std::string& kind, const std::string& text) {
        for (const auto& j : run.trace)
            if (j.value("type", "") == "log" && j.value("kind", "") == kind &&
                j.value("msg", "").find(text) != std::string::npos)
                return true;
        return false;
    }

    legrace::testing::TestDir dir_{"legrace-e2e-"};
};

TEST_F(HarnessTest, StartUpSendsInitGameOnceAfterTwoSeconds) {
    RunResult run = Legrace("--seconds 3 --trace -");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    auto init = Events(run, "InitGame");
    ASSERT_EQ(init.size(), 1u) << run.out;
    EXPECT_EQ(init[0]["id"], 0);
    EXPECT_EQ(init[0]["args"], nlohmann::json::array());
    // The small allowance below 2.0 covers rounding in a time that may be a sum of frame steps.
    EXPECT_GE(init[0]["t"].get<double>(), 2.0 - 1e-6);
    EXPECT_LT(init[0]["t"].get<double>(), 2.2);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "PlayerData.json"));  // nothing saved without a pause
}

TEST_F(HarnessTest, APauseSavesTheProgressAndTheNextRunLoadsIt) {
    const fs::path script = Script("# the player leaves the app\n2.5 app pause\n");
    // Level 7 is given on this command line only. The second run has no --level, so the 7 in its
    // state can come only from the saved file.
    RunResult first = Legrace("--seconds 3 --input '" + script.string() + "' --level 7");
    ASSERT_EQ(first.exitCode, 0);
    const std::string saved = Read(dir_ / "data" / "PlayerData.json");
    // The whole text is compared, so a change in key order, spacing or a default value fails here
    // as well.
    EXPECT_EQ(saved, R"({"Name":null,"Level":7,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG"})");

    RunResult second =
        Legrace("--seconds 2.5 --trace - --dump-state '" + (dir_ / "state.json").string() + "'");
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_TRUE(Logged(second, "log", saved));
    auto state = nlohmann::json::parse(Read(dir_ / "state.json"));
    EXPECT_EQ(state["level"], 7);
    EXPECT_EQ(state["gold"], 1000);
    EXPECT_EQ(state["skin"], "PIG");
    EXPECT_EQ(state["winner"], nullptr);
    EXPECT_EQ(state["timeScale"], 1);
}

TEST_F(HarnessTest, ACorruptSaveIsSetAsideAndReported) {
    std::ofstream(dir_ / "data" / "PlayerData.json") << "{\"Level\":";
    // The time counts from the InitGame event, which comes at about 2 seconds, so the focus is
    // lost near 2.1, before the run ends at 2.5.
    const fs::path script = Script("@InitGame+0.1 app focus-lost\n");
    RunResult run = Legrace("--seconds 2.5 --trace - --input '" + script.string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Logged(run, "error", "is not a valid progress record")) << run.out;
    // Exactly one copy must be set aside, with the broken text unchanged. The loop goes by the
    // name's beginning because the rest of the name is not known in advance.
    int asides = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "data"))
        if (e.path().filename().string().starts_with("PlayerData.json.corrupt-")) {
            ++asides;
            EXPECT_EQ(Read(e.path()), "{\"Level\":");
        }
    EXPECT_EQ(asides, 1);
    // The focus loss after start-up saved a new record in place of the broken one.
    EXPECT_EQ(Read(dir_ / "data" / "PlayerData.json"),
              R"({"Name":null,"Level":1,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG"})");
}

TEST_F(HarnessTest, AScriptedQuitSavesLikeAPause) {
    const fs::path script = Script("2.4 app quit\n");
    // The quit comes at 2.4, well before the 5 second limit. No pause is scripted, so the file can
    // exist only if quitting saves.
    RunResult run = Legrace("--seconds 5 --input '" + script.string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(fs::exists(dir_ / "data" / "PlayerData.json"));
}

TEST_F(HarnessTest, BadCommandLinesAreRefused) {
    // "--seconds" works as a missing value because args comes last on the command line. These end
    // with 2, while the well-formed command below, whose script file doesn't exist, ends with 1.
    for (const char* args : {"--frobnicate", "--seconds", "--seconds abc", "--level 0", "--window 12"}) {
        EXPECT_EQ(Legrace(args).exitCode, 2) << args;
    }
    EXPECT_EQ(Legrace("--input /nonexistent/script.txt --frames 1").exitCode, 1);
}

}  // namespace
