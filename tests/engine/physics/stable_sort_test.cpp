// The contact bookkeeping's sort must put things exactly where std::stable_sort would, since
// the order of contacts and events is the order callbacks are heard in.
#include "engine/physics/stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine::physics_internal {
namespace {

struct Item {
    int key = 0;
    int arrival = 0;
    bool operator==(const Item&) const = default;
};

TEST(StableSort, MatchesTheStandardStableSortAcrossRunAndMergeBoundaries) {
    // Sizes around the insertion runs and the merge passes; few keys, so many are equal.
    for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 64u, 100u, 257u}) {
        std::vector<Item> items;
        unsigned seed = 12345u + unsigned(n);
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            items.push_back({int((seed >> 16) % 5), int(i)});
        }
        std::vector<Item> expected = items;
        auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
        std::stable_sort(expected.begin(), expected.end(), byKey);
        std::vector<Item> scratch;
        StableSort(items, scratch, byKey);
        EXPECT_EQ(items, expected) << n << " items";
    }
}

}  // namespace
}  // namespace engine::physics_internal
