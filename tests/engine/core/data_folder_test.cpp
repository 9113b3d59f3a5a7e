#include "engine/core/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
  protected:
    DataFolderTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("legrace-data-" + std::string(info->name()));
        fs::remove_all(dir);
        folder.SetPath(dir / "nested" / "LegRace");
    }
    ~DataFolderTest() override { fs::remove_all(dir); }

    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.Path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    DataFolder folder;
    testing::LogRecorder log;
};

TEST_F(DataFolderTest, WritesCreateTheFolderAndReadsGiveTheWholeTextBack) {
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), std::nullopt);
    EXPECT_FALSE(folder.Exists("PlayerData.json"));
    const std::string text = std::string("{\"name\":\"玩家\"}\n") + std::string(1, '\0') + "tail";
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", text));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), text);
    EXPECT_TRUE(folder.Exists("PlayerData.json"));
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "short"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "short");
    ASSERT_TRUE(folder.WriteAllText("Empty.json", ""));
    EXPECT_EQ(folder.ReadAllText("Empty.json"), "");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Empty.json", "PlayerData.json"}));  // no temporary left
}

TEST_F(DataFolderTest, AWriteReplacesTheFileRatherThanRewritingItInPlace) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "old"));
    // A second name for the old file sees its bytes only if they were never touched.
    fs::create_hard_link(folder.Path() / "PlayerData.json", dir / "old-link");
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "new"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "new");
    std::ifstream link(dir / "old-link");
    std::string seen;
    link >> seen;
    EXPECT_EQ(seen, "old");
}

TEST_F(DataFolderTest, AStaleTemporaryFromACrashDoesNotGetInTheWay) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "old"));
    std::ofstream(folder.Path() / "PlayerData.json.tmp") << "half a reco";
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "new"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "new");
    EXPECT_FALSE(fs::exists(folder.Path() / "PlayerData.json.tmp"));
}

TEST_F(DataFolderTest, AWriteThatCannotCreateItsTemporaryKeepsThePreviousFile) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "previous"));
    // A directory where the temporary goes stops even root.
    fs::create_directory(folder.Path() / "PlayerData.json.tmp");
    EXPECT_FALSE(folder.WriteAllText("PlayerData.json", "next"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "previous");
    EXPECT_TRUE(log.Contains(LogKind::Error, "cannot write"));
}

TEST_F(DataFolderTest, AWriteThatFailsHalfwayKeepsThePreviousFileAndCleansUp) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "previous"));
    // The temporary leads to a device that is always full: the disk-full case, for root too.
    fs::create_symlink("/dev/full", folder.Path() / "PlayerData.json.tmp");
    EXPECT_FALSE(folder.WriteAllText("PlayerData.json", std::string(4096, 'x')));
    EXPECT_EQ(folder.ReadAllText("PlayerData.json"), "previous");
    EXPECT_TRUE(log.Contains(LogKind::Error, "the previous file is kept"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"PlayerData.json"}));
}

TEST_F(DataFolderTest, AFolderThatCannotExistFailsCleanly) {
    fs::create_directories(dir);
    std::ofstream(dir / "plain-file") << "x";
    DataFolder under(dir / "plain-file" / "LegRace");
    EXPECT_FALSE(under.WriteAllText("PlayerData.json", "x"));
    EXPECT_EQ(under.ReadAllText("PlayerData.json"), std::nullopt);
    EXPECT_FALSE(under.Exists("PlayerData.json"));
}

TEST_F(DataFolderTest, RenameMovesAFileAsideInsideTheFolder) {
    ASSERT_TRUE(folder.WriteAllText("PlayerData.json", "bad"));
    EXPECT_TRUE(folder.Rename("PlayerData.json", "PlayerData.corrupt.json"));
    EXPECT_FALSE(folder.Exists("PlayerData.json"));
    EXPECT_EQ(folder.ReadAllText("PlayerData.corrupt.json"), "bad");
    EXPECT_FALSE(folder.Rename("Missing.json", "Other.json"));
}

}  // namespace
}  // namespace engine
