/*
 * Checks the object pool inside a live world: objects made from a template are recycled into a
 * queue, wait inactive under the pool's owner, and come out again in the order they went in. The
 * fixture registers the one template used, and the tests then recycle, destroy or load a scene
 * around the waiting objects.
 */
#include "game/core/node_pool.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace game
