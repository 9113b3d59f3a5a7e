// Which levels are special, by level number: the gold line, the chest, the chest's skins and
// the chests claimed without an advert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/rules.h"

namespace game {
namespace {

TEST(Rules, LevelsAreSortedByTheirNumber) {
    struct Case {
        int32_t level;
        bool gold, chest, freeClaim;
        std::vector<std::string> skins;
    };
    const Case cases[] = {
        {1, false, false, false, {}},
        {5, false, true, false, {}},
        {6, false, false, true, {}},
        {9, false, false, false, {}},
        {10, true, true, true, {"WG", "Rabbit", "fish"}},
        {11, false, false, false, {}},
        {15, false, true, false, {}},
        {20, true, true, false, {}},
        {25, false, true, false, {}},
        {30, true, true, false, {"ZSJ", "ZXC", "GJC"}},
        {31, false, false, false, {}},
        {40, true, true, false, {}},
        // A level the game never reaches still has an answer, the same as the modulo's.
        {0, true, true, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::IsGoldLevel(c.level), c.gold) << "level " << c.level;
        EXPECT_EQ(rules::IsChestLevel(c.level), c.chest) << "level " << c.level;
        EXPECT_EQ(rules::ChestClaimsWithoutAdvert(c.level), c.freeClaim) << "level " << c.level;
        EXPECT_EQ(rules::ChestSkins(c.level), c.skins) << "level " << c.level;
    }
}

TEST(Rules, TheWinWindowsStatesOfferTwoThreeAndFive) {
    const std::pair<int, int32_t> cases[] = {{0, 2}, {1, 3}, {2, 5}, {3, 2}, {-1, 2}};
    for (auto [state, multiplier] : cases)
        EXPECT_EQ(rules::WinMultiplier(state), multiplier) << "state " << state;
}

}  // namespace
}  // namespace game
