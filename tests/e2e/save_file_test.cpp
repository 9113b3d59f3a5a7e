// The progress file through the real binary: whatever was in the data folder before a start is
// still there after it, in its place or kept aside, never overwritten.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"
#include "tests/support/folder_entries.h"

namespace {

namespace fs = std::filesystem;
using legrace::testing::DescribeEntry;
using legrace::testing::KeptAside;
using legrace::testing::Slurp;

constexpr const char* kFresh =
    R"({"Name":null,"Level":1,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG"})";
// Level and gold differ from those in kFresh, so a kept record cannot be mistaken for a newly
// saved one.
constexpr const char* kProgress =
    R"({"Name":null,"Level":9,"GoldNumber":777,"SkinList":["PIG"],"UseSkinName":"PIG"})";

class SaveFileRunTest : public ::testing::Test {
  protected:
    SaveFileRunTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("legrace-e2e-" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(Data());
        // The script lies beside the data folder, not in it, so a test can empty Data() between
        // runs and still use it.
        std::ofstream(dir_ / "input.txt") << "@InitGame+0.1 app pause\n";
    }
    ~SaveFileRunTest() override { fs::remove_all(dir_); }

    fs::path Data() const { return dir_ / "data"; }

    // Starts the game, pauses it once it is up, and returns its log lines; the state it ended
    // in goes to state.json.
    std::vector<nlohmann::json> StartAndPause() {
        const std::string command = std::string(LEGRACE_BINARY) + " --headless --data-dir '" +
                                    Data().string() + "' --seconds 2.5 --trace - --input '" +
                                    (dir_ / "input.txt").string() + "' --dump-state '" +
                                    (dir_ / "state.json").string() + "' 2>/dev/null";
        const legrace::testing::RunResult run = legrace::testing::RunCommand(command);
        // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
        // value. The test goes on with whatever was logged.
        EXPECT_EQ(run.exitCode, 0) << run.out;
        std::vector<nlohmann::json> logs;
        for (const auto& j : run.trace)
            if (j.value("type", "") == "log") logs.push_back(j);
        return logs;
    }
    static bool Logged(const std::vector<nlohmann::json>& logs, const std::string& kind,
                       const std::string& text) {
        for (const auto& j : logs)
            if (j.value("kind", "") == kind && j.value("msg", "").find(text) != std::string::npos)
                return true;
        return false;
    }
    std::map<std::string, std::string> Asides() const { return KeptAside(Data(), "PlayerData.json"); }

    fs::path dir_;
};

TEST_F(SaveFileRunTest, AProgressFileThatCannotBeLoadedIsKeptAsideBeforeANewOneIsSaved) {
    // make plants the bad entry at the path it is given, and logged is how the expected error goes
    // on after the file name.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* logged;
        bool readableByRoot = false;
    };
    const Case cases[] = {
        {"a folder in its place",
         [](const fs::path& p) {
             fs::create_directory(p);
             // The folder is not empty, so keeping it aside means moving its content too.
             std::ofstream(p / "inside.json") << kProgress;
         },
         "cannot be read"},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         "cannot be read"},
        {"no read permission",
         [](const fs::path& p) {
             // The text has to be written before the permissions are taken away. The fixture can
             // still delete the file later, because removal depends on the permissions of the
             // folder around it.
             std::ofstream(p) << kProgress;
             fs::permissions(p, fs::perms::none);
         },
         "cannot be read", true},
        {"gold past every integer type",
         [](const fs::path& p) {
             // The number is 2^64 - 1000. It is above the signed 64-bit maximum, and its bits read
             // as a signed value give -1000, so a careless conversion would turn it into a
             // believable amount. The record must be refused instead.
             std::ofstream(p) << R"({"Name":null,"Level":9,"GoldNumber":18446744073709550616})";
         },
         "is not a valid progress record"},
    };
    for (const auto& c : cases) {
        if (c.readableByRoot && ::geteuid() == 0) continue;  // root reads it anyway
        SCOPED_TRACE(c.what);
        // The cases share one folder. Without this, the copy set aside by one case would be
        // counted in the next, which expects exactly one.
        fs::remove_all(Data());
        fs::create_directories(Data());
        c.make(Data() / "PlayerData.json");
        // Described before the start, because the run moves the entry away and puts a new save in
        // its place.
        const std::string before = DescribeEntry(Data() / "PlayerData.json");

        const auto logs = StartAndPause();
        EXPECT_TRUE(Logged(logs, "error", std::string("PlayerData.json ") + c.logged));
        const auto asides = Asides();
        ASSERT_EQ(asides.size(), 1u);
        EXPECT_EQ(asides.begin()->second, before);
        EXPECT_EQ(Slurp(Data() / "PlayerData.json"), kFresh);
        const auto state = nlohmann::json::parse(Slurp(dir_ / "state.json"), nullptr, false);
        EXPECT_EQ(state["level"], 1);
        EXPECT_EQ(state["gold"], 1000);
    }
}

TEST_F(SaveFileRunTest, TwoBadStartsKeepBothFilesEvenWhenTheirNamesWouldMatch) {
    // Every name the next minute could give is taken already, as by earlier bad starts.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::map<std::string, std::string> earlier;
    // Covers 61 names, from one second before now to 59 after it. Each file holds its own second
    // as text, so overwriting one of them shows up as a changed description.
    for (auto t = now - 1; t < now + 60; ++t) {
        const std::string name = "PlayerData.json.corrupt-" + std::to_string(t);
        std::ofstream(Data() / name) << "earlier " << t;
        earlier[name] = DescribeEntry(Data() / name);
    }
    for (const char* text : {"{bad one", "{bad two"}) {
        // In the second round this replaces the good save that the first start left, so both
        // starts meet a broken file. The two texts differ so that losing either one is noticed.
        std::ofstream(Data() / "PlayerData.json") << text;
        StartAndPause();
    }
    auto asides = Asides();
    for (const auto& [name, was] : earlier) {
        // Indexing adds an empty entry for a name that is gone, which then differs from the
        // recorded description, so a deleted file fails as well as a changed one. Erasing the name
        // leaves only what the two starts kept.
        EXPECT_EQ(asides[name], was) << name;
        asides.erase(name);
    }
    // The content follows " holding " in a description, and 9 is the length of that marker with
    // both spaces. The list is sorted because the map orders by file name, and the test doesn't
    // fix which names the game picks.
    std::vector<std::string> kept;
    for (const auto& [name, was] : asides)
        kept.push_back(was.substr(was.find(" holding ") + 9));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"{bad one", "{bad two"}));
    EXPECT_EQ(Slurp(Data() / "PlayerData.json"), kFresh);
}

}  // namespace

namespace {

TEST_F(SaveFileRunTest, AFileSizeLimitIsAFailedSaveThatKeepsTheOldFileNotAKill) {
    // A record larger than the limit, so that only its save meets it (the log goes to a pipe).
    nlohmann::json record = nlohmann::json::parse(kProgress);
    for (int i = 0; i < 40; ++i)
        record["SkinList"].push_back("skin" + std::to_string(i));
    const std::string before = record.dump();
    ASSERT_GT(before.size(), 300u);
    std::ofstream(Data() / "PlayerData.json") << before;
    const std::string command =
        "prlimit --fsize=200 " + std::string(LEGRACE_BINARY) + " --headless --data-dir '" + Data().string() +
        "' --seconds 2.5 --trace - --input '" + (dir_ / "input.txt").string() + "' 2>/dev/null";
    const legrace::testing::RunResult run = legrace::testing::RunCommand(command);
    // It used to die of SIGXFSZ at its first write past the limit.
    EXPECT_EQ(run.exitCode, 0) << run.out.substr(0, 2000);
    std::vector<nlohmann::json> logs;
    for (const auto& j : run.trace)
        if (j.value("type", "") == "log") logs.push_back(j);
    EXPECT_TRUE(Logged(logs, "error", "PlayerData.json: File too large (the previous file is kept)"));
    EXPECT_EQ(Slurp(Data() / "PlayerData.json"), before);
}

}  // namespace
