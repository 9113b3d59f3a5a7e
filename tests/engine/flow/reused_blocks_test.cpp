// Blocks freed through ReusedBlocks and handed out again.
#include "engine/flow/reused_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(ReusedBlocksTest, AFreedBlockComesBackForASizeOfItsClassOnly) {
    struct Case {
        const char* what;
        size_t bytes, alignment, askedAgain;
        bool kept;  // the freed block waits to be used again
        bool same;  // and it is the one handed out next
    };
    const Case cases[] = {
        {"the same size", 48, 8, 48, true, true},
        {"a smaller size of its class", 48, 8, 40, true, true},
        {"the largest kept", reused_blocks::kMaxReusedBytes, 16, reused_blocks::kMaxReusedBytes, true, true},
        {"another class", 48, 8, 64, true, false},
        {"too large to keep", reused_blocks::kMaxReusedBytes + 1, 8, reused_blocks::kMaxReusedBytes + 1,
         false, false},
        {"over-aligned", 64, 64, 64, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* block = reused_blocks::Take(c.bytes, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        std::memset(block, 0xAB, c.bytes);  // the whole size is there
        const size_t before = reused_blocks::Waiting(c.bytes);
        reused_blocks::Give(block, c.bytes, c.alignment);
        EXPECT_EQ(reused_blocks::Waiting(c.bytes), before + (c.kept ? 1 : 0));
        void* again = reused_blocks::Take(c.askedAgain, c.alignment);
        if (c.same) {
            EXPECT_EQ(again, block);
        }
        std::memset(again, 0xCD, c.askedAgain);
        reused_blocks::Give(again, c.askedAgain, c.alignment);
    }
}

TEST(ReusedBlocksTest, SharedObjectsMadeAndDroppedReuseOneBlock) {
    struct Thing {
        double values[5];
        std::vector<int> list;
    };
    const void* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto thing = std::allocate_shared<Thing>(ReusedBlocks<Thing>{});
        thing->list.assign(10, i);
        if (!first) first = thing.get();
        EXPECT_EQ(thing.get(), first) << "round " << i;
    }
}

TEST(ReusedBlocksTest, ThreadsTakeAndGiveAtOnce) {
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> broken(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &broken] {
            std::vector<unsigned char*> held;
            for (int i = 0; i < kRounds; ++i) {
                auto* block = static_cast<unsigned char*>(reused_blocks::Take(32, 8));
                std::memset(block, t, 32);
                held.push_back(block);
                if (held.size() == 8) {
                    // Nobody else wrote into a block while this thread held it.
                    for (unsigned char* b : held) {
                        for (int k = 0; k < 32; ++k)
                            if (b[k] != static_cast<unsigned char>(t)) ++broken[size_t(t)];
                        reused_blocks::Give(b, 32, 8);
                    }
                    held.clear();
                }
            }
            for (unsigned char* b : held)
                reused_blocks::Give(b, 32, 8);
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(broken[size_t(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace engine
