// The allocator Bullet's memory goes through: blocks of every size come back aligned and whole,
// freed blocks are handed out again, and blocks Bullet made before it was installed go back to
// the C library.
#include "engine/physics/bullet_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::physics_internal {
namespace {

TEST(BulletAllocatorTest, BlocksOfEverySizeAreAlignedWholeAndReused) {
    const BulletMemory before = BulletMemoryNow();
    std::vector<void*> blocks;
    const size_t sizes[] = {0, 1, 15, 16, 17, 100, 512, 513, 1024, 4000, 65536, 65537, 300000};
    for (size_t size : sizes) {
        void* p = AllocateForBullet(size, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        std::memset(p, 0xab, size);  // under the sanitizers, a block too small shows here
        blocks.push_back(p);
    }
    EXPECT_EQ(BulletMemoryNow().blocksInUse, before.blocksInUse + std::size(sizes));
    for (void* p : blocks)
        FreeForBullet(p);
    EXPECT_EQ(BulletMemoryNow().blocksInUse, before.blocksInUse);
    // The same sizes again take the blocks just freed, the largest excepted.
    for (size_t i = 0; i + 2 < std::size(sizes); ++i) {
        void* p = AllocateForBullet(sizes[i], 16);
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), p), blocks.end()) << sizes[i];
        FreeForBullet(p);
    }
}

TEST(BulletAllocatorTest, BlocksKeptAheadServeTheirSizeWholeAndAreMadeOnlyOnce) {
    // A size class of its own in this process (the other tests here use other sizes), from
    // just above the class below to its top.
    const size_t sizes[] = {1500, 2048};
    KeepBulletBlocks(2048, 3);
    const BulletMemory kept = BulletMemoryNow();
    KeepBulletBlocks(1500, 3);  // the same class: already kept
    KeepBulletBlocks(2048, 2);
    EXPECT_EQ(BulletMemoryNow().blocksKept, kept.blocksKept);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i) {
        void* p = AllocateForBullet(sizes[i % 2], 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        std::memset(p, 0xcd, 2048);  // under the sanitizers, a block too small shows here
        blocks.push_back(p);
    }
    // All three came off the kept list: none was made.
    EXPECT_EQ(BulletMemoryNow().blocksKept, kept.blocksKept - 3);
    for (void* p : blocks)
        FreeForBullet(p);
    EXPECT_EQ(BulletMemoryNow().blocksKept, kept.blocksKept);
}

TEST(BulletAllocatorTest, AWiderAlignmentIsHonoured) {
    for (int alignment : {32, 64, 128}) {
        void* p = AllocateForBullet(200, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(alignment), 0u) << alignment;
        std::memset(p, 0, 200);
        FreeForBullet(p);
    }
    FreeForBullet(nullptr);
}

TEST(BulletAllocatorTest, ABlockInBulletsOwnLayoutGoesBackToTheCLibrary) {
    // What Bullet's own aligned allocator makes: the C library's block noted just before.
    for (size_t size : {8, 40, 1000}) {
        char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + 15));
        ASSERT_NE(real, nullptr);
        const uintptr_t at = (reinterpret_cast<uintptr_t>(real) + sizeof(void*) + 15) & ~uintptr_t(15);
        void* p = real + (at - reinterpret_cast<uintptr_t>(real));
        static_cast<void**>(p)[-1] = real;
        const BulletMemory before = BulletMemoryNow();
        FreeForBullet(p);  // the leak check of the sanitizers sees it freed
        EXPECT_EQ(BulletMemoryNow().blocksKept, before.blocksKept);
    }
}

}  // namespace
}  // namespace engine::physics_internal
