#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/math_helper.h"
#include "game/core/string_helper.h"

namespace game {
namespace {

TEST(StringHelper, ToUnitFormatsGoldLabels) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {999, "999"},     {1000, "1.00K"},       {1234, "1.23K"}, {1500, "1.50K"},
        {25000, "25.00K"}, {-5000, "-5000"}, {1000000, "1000.00K"}, {1999, "2.00K"}, {-1, "-1"},
    };
    for (auto [num, text] : cases)
        EXPECT_EQ(StringHelper::ToUnit(num), text) << num;
}

TEST(MathHelper, WeightedPickFollowsTheThousandthsBands) {
    engine::World world;
    const std::vector<float> weights = {0.2f, 0.4f, 0.4f};
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 10000; ++i) {
        const int index = MathHelper::GetRandom(weights);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        ++counts[index];
    }
    EXPECT_NEAR(counts[0], 2000, 250);
    EXPECT_NEAR(counts[1], 4000, 300);
    EXPECT_NEAR(counts[2], 4000, 300);
}

TEST(MathHelper, WeightedPickEdgeCases) {
    engine::World world;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.7f}), 0);
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.f, 0.f}), 0);  // nothing to pick: index 0
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.f, 1.f}), 1);
    }
}

TEST(MathHelper, ChanceTestMatchesItsRate) {
    engine::World world;
    int hits = 0;
    for (int i = 0; i < 10000; ++i)
        hits += MathHelper::GetRandom(0.2f) ? 1 : 0;
    EXPECT_NEAR(hits, 2000, 250);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(MathHelper::GetRandom(1.f));
        EXPECT_FALSE(MathHelper::GetRandom(-0.1f));
    }
}

}  // namespace
}  // namespace game
