#include <gtest/gtest.h>

#include "engine/core/random.h"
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

// A seed whose first draw from 0 to n - 1 is `a`: how the tests choose the pick's draw.
uint32_t SeedDrawing(int32_t a, int32_t n) {
    for (uint32_t seed = 0;; ++seed)
        if (engine::Random(seed).Range(0, n) == a) return seed;
}

TEST(MathHelper, WeightedPickFollowsTheThousandthsBands) {
    struct Case {
        std::vector<float> weights;
        int32_t draws;  // trunc(sum of the weights x 1000): a is drawn from 0 to draws - 1
        int32_t a;
        int32_t index;
    };
    const Case cases[] = {
        // a / 1000 falls in [lower, upper) of one weight.
        {{0.2f, 0.4f, 0.4f}, 1000, 0, 0},
        {{0.2f, 0.4f, 0.4f}, 1000, 199, 0},
        {{0.2f, 0.4f, 0.4f}, 1000, 200, 1},
        {{0.2f, 0.4f, 0.4f}, 1000, 599, 1},
        {{0.2f, 0.4f, 0.4f}, 1000, 600, 2},
        {{0.2f, 0.4f, 0.4f}, 1000, 999, 2},
        // Weights of a few thousandths still split at the thousandth.
        {{0.004f, 0.004f}, 8, 3, 0},
        {{0.004f, 0.004f}, 8, 4, 1},
        {{0.004f, 0.004f}, 8, 7, 1},
    };
    engine::World world;
    for (const Case& c : cases) {
        world.Random().Seed(SeedDrawing(c.a, c.draws));
        EXPECT_EQ(MathHelper::GetRandom(c.weights), c.index) << "a = " << c.a << " of " << c.draws;
    }
}

TEST(MathHelper, WeightedPickEdgeCases) {
    engine::World world;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.7f}), 0);
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.f, 0.f}), 0);  // nothing to pick: index 0
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.f, 1.f}), 1);
        // 1.6 thousandths truncate to a single draw, a = 0, which lies in the first band.
        EXPECT_EQ(MathHelper::GetRandom(std::vector<float>{0.0005f, 0.0011f}), 0);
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
