#include "engine/core/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
  protected:
    ResourcesTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("legrace-resources-" + std::string(info->name()));
        // A run that stopped before its destructor leaves its folder behind, so old files are
        // cleared before new ones are written.
        fs::remove_all(root);
        Write("prefabs/Coin.json", R"({"name": "Coin"})");
        Write("prefabs/elements/起点1.json", R"({"name": "起点1"})");
        Write("scenes/Level.json", R"([{"name": "Floor"}])");
        Write("config/SkinConfig.json", R"({"skins": []})");
        Write("config/Broken.json", R"({"name": )");
        Write("config/Number.json", "42");
        Write("ui/UIMain/Button.json", R"({"size": [1, 2]})");  // a UI package file, not a resource
        Write("sounds/吃到金币.wav", "RIFF");
        resources.AddRoot(root);
    }
    ~ResourcesTest() override { fs::remove_all(root); }

    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        // The unnamed stream closes at the end of the statement, which flushes the text to disk
        // before a test reads it.
        std::ofstream(root / relative) << text;
    }

    fs::path root;
    Resources resources;
    testing::LogRecorder log;
};

TEST_F(ResourcesTest, JsonResourcesAreFoundByNameInTheirFoldersOnly) {
    EXPECT_EQ(resources.LoadText("SkinConfig"), R"({"skins": []})");
    auto coin = resources.LoadTemplate("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->data["name"], "Coin");
    EXPECT_EQ(resources.LoadTemplate("Coin"), coin);      // parsed once
    ASSERT_NE(resources.LoadTemplate("起点1"), nullptr);  // names are the file names, Chinese included
    ASSERT_NE(resources.LoadTemplate("Level"), nullptr);
    EXPECT_TRUE(resources.LoadTemplate("Level")->data.is_array());
    EXPECT_EQ(resources.Find("Button", ".json"), std::nullopt);
    EXPECT_EQ(resources.LoadTemplate("Button"), nullptr);
    EXPECT_EQ(resources.Find("吃到金币", ".wav"), root / "sounds/吃到金币.wav");
    EXPECT_EQ(resources.Find("吃到金币", ".png"), std::nullopt);
}

TEST_F(ResourcesTest, MalformedOrMissingTemplatesAreErrors) {
    EXPECT_EQ(resources.LoadTemplate("Broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Error, "not valid JSON: Broken"));
    EXPECT_EQ(resources.LoadTemplate("Number"), nullptr);  // JSON, but no object tree
    EXPECT_EQ(resources.LoadTemplate("Nothing"), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Error, "template not found: Nothing"));
    EXPECT_EQ(resources.LoadText("Nothing"), std::nullopt);
}

TEST_F(ResourcesTest, JsonNestedPastTheDepthBoundIsAnErrorNamingTheFile) {
    // Parsed as is, the first overflows the stack of every recursive walk (copy, dump, free).
    Write("scenes/Deep.json", std::string(100000, '[') + std::string(100000, ']'));
    Write("prefabs/DeepObject.json",
          R"({"name": "D", "children": )" + std::string(300, '[') + std::string(300, ']') + "}");
    // Brackets inside strings are text, not nesting.
    Write("prefabs/Brackets.json", R"({"name": ")" + std::string(5000, '[') + R"("})");
    for (const char* name : {"Deep", "DeepObject"}) {
        EXPECT_EQ(resources.LoadTemplate(name), nullptr) << name;
        EXPECT_TRUE(log.Contains(LogKind::Error, std::string(name) + ".json: nested deeper than 256 levels"))
            << name;
    }
    EXPECT_NE(resources.LoadTemplate("Brackets"), nullptr);
}

TEST_F(ResourcesTest, LaterRootsAddFilesAndTheFirstOfTwoNamesakesWins) {
    // The suffix makes a sibling of root, not a folder inside it, so the fixture's cleanup does
    // not reach it and the test removes it itself.
    const fs::path second = root.string() + "-second";
    fs::remove_all(second);
    fs::create_directories(second / "config");
    std::ofstream(second / "config/SkinConfig.json") << "{}";
    std::ofstream(second / "config/Extra.json") << "{}";
    EXPECT_NE(resources.LoadTemplate("Coin"), nullptr);  // indexes the first root
    // A lookup has already run by now, so finding Extra shows that a root added late is still
    // searched.
    resources.AddRoot(second);
    EXPECT_NE(resources.LoadTemplate("Extra"), nullptr);
    // The text comes from the first root, not the {} of the second, and the clash is logged as a
    // warning.
    EXPECT_EQ(resources.LoadText("SkinConfig"), R"({"skins": []})");
    EXPECT_TRUE(log.Contains(LogKind::Warning, "SkinConfig.json exists twice"));
    fs::remove_all(second);
}

TEST_F(ResourcesTest, TemplatesGivenInCodeComeBeforeFiles) {
    // The file in prefabs says Coin and this one says CodeCoin, so the name read back tells which
    // source was used.
    resources.AddTemplate("Coin", nlohmann::json{{"name", "CodeCoin"}});
    EXPECT_EQ(resources.LoadTemplate("Coin")->data["name"], "CodeCoin");
}

TEST_F(ResourcesTest, ANumberedFamilyIsListedFromFilesAndCodeButNotFromOtherKinds) {
    Write("prefabs/起点2.json", R"({"name": "起点2"})");
    Write("sounds/起点3.wav", "RIFF");                     // not JSON
    Write("ui/UIMain/起点4.json", R"({"size": [1, 2]})");  // a UI package file
    Write("prefabs/起点.json", R"({"name": "起点"})");
    resources.AddTemplate("起点12", nlohmann::json{{"name", "起点12"}});
    resources.AddTemplate("起点2", nlohmann::json{{"name", "起点2"}});  // also a file: listed once
    resources.AddTemplate("终点1", nlohmann::json{{"name", "终点1"}});
    EXPECT_EQ(resources.JsonNamesWithPrefix("起点"),
              (std::vector<std::string>{"起点", "起点1", "起点12", "起点2"}));
    EXPECT_EQ(resources.JsonNamesWithPrefix("Co"), (std::vector<std::string>{"Coin"}));
    EXPECT_TRUE(resources.JsonNamesWithPrefix("Nothing").empty());
}

}  // namespace
}  // namespace engine
