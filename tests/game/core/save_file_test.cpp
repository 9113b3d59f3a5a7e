#include "game/core/save_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "tests/game/support/game_fixture.h"

#include "tests/support/folder_entries.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::LogKind;
using legrace::testing::DescribeEntry;
using legrace::testing::KeptAside;
using legrace::testing::Slurp;

// Must match the written form byte for byte, since the saved file is compared with it as text.
constexpr const char* kFresh =
    R"({"Name":null,"Level":1,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG"})";
constexpr const char* kProgress =
    R"({"Name":null,"Level":9,"GoldNumber":777,"SkinList":["PIG","fish"],"UseSkinName":"fish"})";

PlayerData Fresh() {
    return *PlayerData::FromJson(kFresh);
}

// One way a progress file can be there and still hold nothing we can load.
struct BadFile {
    const char* what;
    // Creates the bad entry at the given path, which must be free and lie in an existing folder.
    std::function<void(const fs::path&)> make;
    bool readableByRoot = false;  // then the case only shows for other users
};

const std::vector<BadFile>& BadFiles() {
    static const std::vector<BadFile> files = {
        {"cut short", [](const fs::path& p) { std::ofstream(p) << R"({"Level":9,"GoldNum)"; }},
        {"gold past every integer type",
         [](const fs::path& p) { std::ofstream(p) << R"({"Level":9,"GoldNumber":18446744073709550616})"; }},
        {"a folder in its place",
         [](const fs::path& p) {
             // The record inside is valid but lies one level too deep to be read as the progress
             // file.
             fs::create_directory(p);
             std::ofstream(p / "inside.json") << kProgress;
         }},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
        {"no read permission",
         [](const fs::path& p) {
             // The content is valid, so only the missing permission can stop the load. It has to
             // be written before the permission is taken away.
             std::ofstream(p) << kProgress;
             fs::permissions(p, fs::perms::none);
         },
         true},
    };
    return files;
}

class SaveFileTest : public ::testing::Test {
  protected:
    // The folder is named after the running test, so tests do not share one. It is cleared first
    // because a run that ended early may have left entries behind.
    SaveFileTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("legrace-save-" + std::string(info->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        data.SetPath(dir);
    }
    ~SaveFileTest() override { fs::remove_all(dir); }

    // The kept-aside entries of the folder, by name.
    std::map<std::string, std::string> Asides(const std::string& fileName = "PlayerData.json") const {
        return KeptAside(dir, fileName);
    }
    static bool SkipForRoot(const BadFile& bad) { return bad.readableByRoot && ::geteuid() == 0; }

    fs::path dir;
    engine::DataFolder data;
    testing::LogRecorder log;
};

TEST_F(SaveFileTest, AFileThatHoldsNoRecordIsKeptAsideAndANewRecordSavedInItsPlace) {
    for (const BadFile& bad : BadFiles()) {
        if (SkipForRoot(bad)) continue;  // root reads it anyway
        SCOPED_TRACE(bad.what);
        // This also removes the entry kept aside by the previous case, which would otherwise be
        // counted with this one's.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // An error left from the previous case would satisfy the log check below.
        log.messages.clear();
        bad.make(dir / "PlayerData.json");
        const std::string before = DescribeEntry(dir / "PlayerData.json");

        SaveFile file("PlayerData.json");
        EXPECT_EQ(file.Load(data), std::nullopt);
        EXPECT_TRUE(log.Contains(LogKind::Error, "kept as PlayerData.json.corrupt-"));
        const auto asides = Asides();
        ASSERT_EQ(asides.size(), 1u);
        EXPECT_EQ(asides.begin()->second, before);

        EXPECT_TRUE(file.Save(data, Fresh()));
        EXPECT_EQ(data.ReadAllText("PlayerData.json"), kFresh);
        EXPECT_EQ(Asides(), asides);
    }
}

TEST_F(SaveFileTest, ASecondGameOnTheFolderSaysSoAndNeverSavesOverTheFirst) {
    fs::create_directories(dir);
    std::ofstream(dir / "PlayerData.json") << kProgress;
    // What kills between a save's temporary and its rename leave behind.
    std::ofstream(dir / "PlayerData.json.tmp-41-0") << R"({"Level":1)";
    std::ofstream(dir / "PlayerData.json.tmp") << "";
    SaveFile first("PlayerData.json");
    ASSERT_TRUE(first.Load(data));
    EXPECT_FALSE(fs::exists(dir / "PlayerData.json.tmp-41-0"));
    EXPECT_FALSE(fs::exists(dir / "PlayerData.json.tmp"));

    engine::DataFolder sameFolder(dir);
    SaveFile second("PlayerData.json");
    EXPECT_TRUE(second.Load(sameFolder));  // it may still play from the saved progress
    EXPECT_TRUE(log.Contains(LogKind::Error, "another game is running on the data folder"));
    EXPECT_FALSE(second.Save(sameFolder, Fresh()));
    EXPECT_TRUE(log.Contains(LogKind::Error, "progress not saved: another game"));
    EXPECT_EQ(data.ReadAllText("PlayerData.json"), kProgress);
    EXPECT_TRUE(first.Save(data, Fresh()));
    EXPECT_EQ(data.ReadAllText("PlayerData.json"), kFresh);
}

TEST_F(SaveFileTest, AKeptAsideNameIsNeverReused) {
    // Every name the next minute could give is taken already, as by earlier bad starts.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::map<std::string, std::string> earlier;
    // With now = 1000 this takes the suffixes 999 to 1059, so a load up to 59 seconds later still
    // meets a taken name.
    for (auto t = now - 1; t < now + 60; ++t) {
        const std::string name = "PlayerData.json.corrupt-" + std::to_string(t);
        std::ofstream(dir / name) << "earlier " << t;
        earlier[name] = DescribeEntry(dir / name);
    }
    SaveFile file("PlayerData.json");
    // The second load can fall in the same second as the first, so it must also avoid the name the
    // first has just taken.
    for (const char* text : {"bad one", "bad two"}) {
        std::ofstream(dir / "PlayerData.json") << text;
        EXPECT_EQ(file.Load(data), std::nullopt);
    }
    auto asides = Asides();
    for (const auto& [name, was] : earlier) {
        // A name that has vanished yields an empty text here and so fails the comparison.
        EXPECT_EQ(asides[name], was) << name;
        asides.erase(name);
    }
    ASSERT_EQ(asides.size(), 2u);
    std::vector<std::string> kept;
    // The marker " holding " is 9 characters long, so the text after it is the content of the file
    // alone.
    for (const auto& [name, was] : asides)
        kept.push_back(was.substr(was.find(" holding ") + 9));
    // The map is ordered by name, which need not be the order of the loads, so the contents are
    // sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"bad one", "bad two"}));
}

TEST_F(SaveFileTest, AFileThatCannotBeKeptAsideIsNeverSavedOver) {
    // A name so long that a kept-aside name past the folder's limit cannot exist, while the
    // temporary of a save still can: the rename fails, even for root.
    const std::string name = std::string(236, 'p') + ".json";
    // The name has 241 characters. The suffix .corrupt- adds 9 and the seconds 10 digits, which
    // makes 260, past the usual limit of 255.
    for (const BadFile& bad : BadFiles()) {
        if (SkipForRoot(bad)) continue;
        SCOPED_TRACE(bad.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.messages.clear();
        bad.make(dir / name);
        const std::string before = DescribeEntry(dir / name);

        SaveFile file(name);
        EXPECT_EQ(file.Load(data), std::nullopt);
        EXPECT_TRUE(log.Contains(LogKind::Error, "could not be kept aside"));
        EXPECT_FALSE(file.Save(data, Fresh()));
        EXPECT_TRUE(log.Contains(LogKind::Error, "progress not saved"));
        EXPECT_EQ(DescribeEntry(dir / name), before);
        EXPECT_TRUE(Asides(name).empty());
    }
}

}  // namespace
}  // namespace game
