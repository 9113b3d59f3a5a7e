#include "game/core/node_pool.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/core/resources.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

class NodePoolTest : public testing::GameFixture {
  protected:
    void SetUp() override { world_.Resources().AddTemplate("Coin", {{"name", "Coin"}}); }
    const engine::Template& Coin() { return *world_.Resources().LoadTemplate("Coin"); }
};

TEST_F(NodePoolTest, AllocatesNewObjectsNamedLikeTheTemplate) {
    engine::SceneObject* a = NodePool::Instance()->Allocate(Coin());
    engine::SceneObject* b = NodePool::Instance()->Allocate(Coin());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "Coin");
    EXPECT_TRUE(a->ActiveInHierarchy());
}

TEST_F(NodePoolTest, RecycledObjectsComeBackActiveInRecycleOrder) {
    NodePool* pool = NodePool::Instance();
    engine::SceneObject* a = pool->Allocate(Coin());
    engine::SceneObject* b = pool->Allocate(Coin());
    pool->Recycle(a);
    pool->Recycle(b);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(a->Parent(), pool->Owner());
    EXPECT_EQ(pool->Waiting("Coin"), 2u);

    EXPECT_EQ(pool->Allocate(Coin()), a);
    EXPECT_TRUE(a->ActiveInHierarchy());
    EXPECT_EQ(a->Parent(), pool->Owner());  // handed out where it waited: callers move it
    EXPECT_EQ(pool->Allocate(Coin()), b);
    EXPECT_NE(pool->Allocate(Coin()), a);  // queue empty again: a new one
}

TEST_F(NodePoolTest, APooledObjectDestroyedElsewhereIsSkipped) {
    NodePool* pool = NodePool::Instance();
    engine::SceneObject* a = pool->Allocate(Coin());
    engine::SceneObject* b = pool->Allocate(Coin());
    pool->Recycle(a);
    pool->Recycle(b);
    world_.Destroy(a);
    // One frame passes before the pool is asked again. The destroyed object was queued first, so
    // getting b shows that its entry was passed over.
    RunFrames(1);
    EXPECT_EQ(pool->Allocate(Coin()), b);
}

TEST_F(NodePoolTest, ThePoolSurvivesSceneLoads) {
    NodePool* pool = NodePool::Instance();
    // Nothing waits yet, so the inner call makes a new object, which goes straight into the queue:
    // one Coin waits when the scene changes.
    pool->Recycle(pool->Allocate(Coin()));
    // An empty array is a scene without objects, so the Coin counted afterwards was carried over.
    world_.Resources().AddTemplate("Empty", nlohmann::json::array());
    ASSERT_TRUE(world_.LoadScene("Empty"));
    EXPECT_EQ(NodePool::Instance(), pool);
    EXPECT_EQ(pool->Waiting("Coin"), 1u);
    EXPECT_TRUE(pool->Allocate(Coin()));
}

TEST_F(NodePoolTest, ObjectsComeBackFirstInFirstOutHoweverTakingAndGivingInterleave) {
    // 'g' gives back the oldest object handed out, 't' takes one. The queue's storage is reused
    // as it empties and fills, so long runs and short ones cross its ends in different places.
    const char* cases[] = {"gggttt", "gtgtgt", "ggtggtggtttt", "gggtgggttgtttt", "ggggttgggttttt"};
    for (const char* ops : cases) {
        SCOPED_TRACE(ops);
        NodePool* pool = NodePool::Instance();
        while (pool->Waiting("Coin") > 0)
            pool->Allocate(Coin());
        std::deque<engine::SceneObject*> out, waiting;
        for (int i = 0; i < 8; ++i)
            out.push_back(pool->Allocate(Coin()));
        for (const char* op = ops; *op; ++op) {
            if (*op == 'g') {
                pool->Recycle(out.front());
                waiting.push_back(out.front());
                out.pop_front();
            } else {
                engine::SceneObject* got = pool->Allocate(Coin());
                if (waiting.empty()) {
                    EXPECT_EQ(got->Parent(), nullptr);  // made new
                } else {
                    EXPECT_EQ(got, waiting.front());
                    waiting.pop_front();
                }
                out.push_back(got);
            }
            EXPECT_EQ(pool->Waiting("Coin"), waiting.size());
        }
    }
}

TEST_F(NodePoolTest, PreparedObjectsWaitAndAreMadeOnlyUpToTheCountAsked) {
    NodePool* pool = NodePool::Instance();
    pool->Prepare(Coin(), 3);
    EXPECT_EQ(pool->Waiting("Coin"), 3u);
    engine::SceneObject* first = pool->Allocate(Coin());
    EXPECT_EQ(first->Parent(), pool->Owner());
    EXPECT_EQ(first->Name(), "Coin");
    pool->Prepare(Coin(), 3);  // tops the queue up again, no further
    pool->Prepare(Coin(), 1);
    EXPECT_EQ(pool->Waiting("Coin"), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pool->Allocate(Coin())->Parent(), pool->Owner());
    EXPECT_EQ(pool->Allocate(Coin())->Parent(), nullptr);
}

TEST_F(NodePoolTest, AnObjectGivenBackWithItsTemplateWaitsForThatTemplateEvenRenamed) {
    NodePool* pool = NodePool::Instance();
    engine::SceneObject* a = pool->Allocate(Coin());
    a->SetName("Spent");
    pool->Recycle(a, Coin());
    EXPECT_EQ(pool->Waiting("Coin"), 1u);
    EXPECT_EQ(pool->Waiting("Spent"), 0u);
    EXPECT_EQ(pool->Allocate(Coin()), a);
}

}  // namespace
}  // namespace game
