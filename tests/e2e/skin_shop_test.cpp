// The skin shop driven through the real binary by taps on its buttons, as a player (or the
// bot) would: the developer scene SkinShopPreview opens it for the saved progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/legrace_run.h"
#include "tests/e2e/support/test_dir.h"

namespace {

namespace fs = std::filesystem;

class SkinShopHarnessTest : public ::testing::Test {
  protected:
    // Runs the shop with this saved progress and these script lines; the state at the end.
    nlohmann::json Shop(const std::string& save, const std::string& script, double seconds) {
        std::ofstream(dir_ / "data" / "PlayerData.json") << save;
        std::ofstream(dir_ / "input.txt") << script;
        const fs::path state = dir_ / "state.json";
        const std::string command =
            std::string(LEGRACE_BINARY) + " --headless --scene SkinShopPreview --data-dir '" +
            (dir_ / "data").string() + "' --input '" + (dir_ / "input.txt").string() + "' --seconds " +
            std::to_string(seconds) + " --dump-state '" + state.string() + "' 2>/dev/null";
        const auto run = legrace::testing::RunCommand(command);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        std::ifstream in(state);
        return nlohmann::json::parse(in, nullptr, false);
    }

    legrace::testing::TestDir dir_{"legrace-e2e-shop-"};
};

TEST_F(SkinShopHarnessTest, TappingBuyTwiceRollsOnceAndTheWonSkinIsWorn) {
    const auto state =
        Shop(R"({"Level":4,"GoldNumber":1000,"SkinList":["PIG","Rabbit"],"UseSkinName":"PIG"})",
             "0.5 tap UISkin/n7\n1.5 tap UISkin/n7\n", 4.5);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["gold"], 0);
    ASSERT_EQ(state["skins"].size(), 3u);
    const std::string won = state["skins"][2];
    EXPECT_NE(won, "PIG");
    EXPECT_NE(won, "Rabbit");
    EXPECT_EQ(state["skin"], won);
    EXPECT_EQ(state["panels"]["UISkin"], true);
}

TEST_F(SkinShopHarnessTest, WithTooLittleGoldBuyingDoesNothingAndHomeLeavesTheShop) {
    const auto state = Shop(R"({"Level":1,"GoldNumber":999,"SkinList":["PIG","Rabbit"],"UseSkinName":"PIG"})",
                            "0.5 tap UISkin/n7\n1.0 tap UISkin/n14\n", 4.5);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["gold"], 999);  // too little for a third skin
    EXPECT_EQ(state["skins"].size(), 2u);
    EXPECT_EQ(state["panels"]["UISkin"], false);
}

}  // namespace
