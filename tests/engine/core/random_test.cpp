/*
 * Checks the seeded generator: integer draws leave out the upper bound, float draws may touch both
 * ends, and equal seeds give equal sequences.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

TEST(Random, IntegerRangesExcludeTheMaximumAndReachEveryValue) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        seen.insert(v);
    }
    // The range holds 3, 4, 5, 6 and 7, so five distinct values mean that none was missed.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(r.Range(4, 4), 4);  // empty range
    // Reversed bounds behave like an empty range and give the minimum.
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, FloatRangesStayInsideBothEnds) {
    Random r(11);
    for (int i = 0; i < 5000; ++i) {
        const float v = r.Range(0.7f, 2.1f);
        ASSERT_GE(v, 0.7f);
        ASSERT_LE(v, 2.1f);
        const float u = r.Value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
    }
}

TEST(Random, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        ASSERT_EQ(a.Range(-1.f, 1.f), b.Range(-1.f, 1.f));
    }
    a.Seed(9);
    b.Seed(9);
    EXPECT_EQ(a.Range(0, 1 << 30), b.Range(0, 1 << 30));
}

}  // namespace
}  // namespace engine
