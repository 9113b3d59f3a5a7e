// What a new player meets on the command line: a console that keeps to what a player or a bug
// report needs while the trace keeps every message, and a help that says all there is to pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;

using legrace::testing::RunCommand;
using legrace::testing::RunResult;

class FirstRunTest : public ::testing::Test {
  protected:
    struct Run {
        RunResult result;
        std::string console;                  // stderr
        std::vector<std::string> traceLines;  // the messages of the trace's log lines
    };
    // A race the bot plays: its strokes write the drawing pad's diagnostic line for every point.
    Run PlayWithTheBot(const std::string& extra) {
        const fs::path trace = dir_ / "trace.jsonl", err = dir_ / "err.txt";
        Run run;
        run.result = RunCommand(std::string(LEGRACE_BINARY) + " --headless --bot --seconds 11 --data-dir '" +
                                (dir_ / "data").string() + "' --trace '" + trace.string() + "' " + extra +
                                " 2>'" + err.string() + "'");
        run.console = Read(err);
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("type", "") == "log") run.traceLines.push_back(j.value("msg", ""));
        }
        return run;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static int Count(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }

    legrace::testing::TestDir dir_{"legrace-first-run-"};
};

TEST_F(FirstRunTest, TheConsoleKeepsToWhatAPlayerNeedsAndTheTraceKeepsEveryDiagnostic) {
    const Run quiet = PlayWithTheBot("");
    ASSERT_EQ(quiet.result.exitCode, 0) << quiet.console;
    // The pad's line for each point of a stroke, and the design resolution's.
    const char* const diagnostics[] = {"(40.0, 1180.0) (1040.0, 1820.0)", "1080  1920"};
    EXPECT_GT(Count(quiet.traceLines, diagnostics[0]), 10);
    EXPECT_GE(Count(quiet.traceLines, diagnostics[1]), 1);
    EXPECT_EQ(quiet.console.find("[log]"), std::string::npos) << quiet.console;

    const Run verbose = PlayWithTheBot("--verbose");
    ASSERT_EQ(verbose.result.exitCode, 0) << verbose.console;
    for (const char* line : diagnostics)
        EXPECT_NE(verbose.console.find(line), std::string::npos) << line;
}

TEST_F(FirstRunTest, TheHelpNamesTheScenesTheScriptVerbsAndWhereProgressIsKept) {
    const RunResult run =
        RunCommand(std::string(LEGRACE_BINARY) + " --data-dir '" + (dir_ / "data").string() + "' --help");
    ASSERT_EQ(run.exitCode, 0);
    for (const std::string& part : std::vector<std::string>{
             "--screenshot-at S", "--verbose", "Init (the start, by default)", "GameMain", "RacePreview",
             "stroke S X Y", "tap PATH", "pointer down|move|up", "key down|up", "app pause|resume",
             "@Event+S", (dir_ / "data" / "PlayerData.json").string()})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " in\n" << run.out;
}

}  // namespace
