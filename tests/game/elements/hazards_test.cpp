#include <gtest/gtest.h>

#include "game/elements/drop_block.h"
#include "game/elements/drop_player.h"
#include "game/elements/drop_reset.h"
#include "game/elements/fire.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class HazardsTest : public testing::ElementFixture {
  protected:
    // A collision as a block sees it: the other side's object.
    static engine::Collision Touch(engine::SceneObject* other) {
        // Only the object is filled in, so a handler that came to read other fields of the
        // collision would see their defaults here.
        engine::Collision c;
        c.object = other;
        return c;
    }
};

TEST_F(HazardsTest, FireSendsBackOnlyARunnersPartNamedBody) {
    Recorder& back = Record(EventID::BackToCheckPoint);
    Fire* fire = MakeTrigger<Fire>("Fire", {5, 0, 0});
    engine::SceneObject* runner = MakeRunner("Player1");
    engine::SceneObject* loose = world_.CreateObject("Loose");
    struct Case {
        const char* what;
        engine::Collider* collider;
        bool sent;
    };
    // Two conditions are told apart: the part must be named exactly Body, and it must belong to a
    // runner. Body2 rules out a match on the start of the name, the loose object a match on the
    // name alone.
    const Case cases[] = {
        {"a leg", &PartCollider(runner, "RightPoint"), false},
        {"a part named Body2", &PartCollider(runner, "Body2"), false},
        {"a Body that is no runner's", &PartCollider(loose, "Body"), false},
        {"the runner's Body", &BodyCollider(runner), true},
    };
    for (const Case& c : cases) {
        // The recorder gathers over the whole test, so it is emptied to make the count this case's
        // own.
        back.objects.clear();
        fire->OnTriggerEnter(*c.collider);
        EXPECT_EQ(back.objects.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent && !back.objects.empty()) {
            EXPECT_EQ(back.objects[0], runner);
        }
    }
    // Fire is not used up: a frame after sending a runner back it is still active.
    RunFrames(1);
    EXPECT_TRUE(fire->IsActiveAndEnabled());
}

TEST_F(HazardsTest, ADropBlockFallsTheDelayAfterATouchButNotAfterAnotherBlocks) {
    DropBlock* block = MakeTrigger<DropBlock>("Block", {0, 0, 0});
    block->Time = 0.5f;
    DropBlock* neighbour = MakeTrigger<DropBlock>("Block", {1, 0, 0});
    block->OnCollisionEnter(Touch(neighbour->Owner()));
    RunSeconds(1);
    EXPECT_EQ(block->Owner()->GetComponent<engine::Rigidbody>(), nullptr);

    engine::SceneObject* runner = MakeRunner("Player1");
    block->OnCollisionEnter(Touch(runner));
    RunSeconds(0.4);
    EXPECT_EQ(block->Owner()->GetComponent<engine::Rigidbody>(), nullptr);
    RunSeconds(0.2);
    engine::Rigidbody* body = block->Owner()->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->UseGravity());

    // A later touch's timer keeps the body the block already has.
    body->SetMass(7);
    block->OnCollisionEnter(Touch(runner));
    RunSeconds(0.6);
    EXPECT_EQ(block->Owner()->GetComponent<engine::Rigidbody>(), body);
    EXPECT_EQ(block->Owner()->GetComponentsInChildren<engine::Rigidbody>().size(), 1u);
}

TEST_F(HazardsTest, ADropZoneStopsTheDriveOfABodyWhileItIsInside) {
    DropPlayer* zone = MakeTrigger<DropPlayer>("Drop", {5, 0, 0});
    engine::SceneObject* runner = MakeRunner("Player1");
    zone->OnTriggerEnter(PartCollider(runner, "RightPoint"));
    EXPECT_FLOAT_EQ(Move(runner)->SpeedMultiple, 1);
    // UpperBody stops the drive although it is not named exactly Body, a looser match than the
    // fire's.
    zone->OnTriggerEnter(PartCollider(runner, "UpperBody"));
    EXPECT_FLOAT_EQ(Move(runner)->SpeedMultiple, 0);
    // A leg leaving must not give the drive back while the body is still inside.
    zone->OnTriggerExit(PartCollider(runner, "RightPoint"));
    EXPECT_FLOAT_EQ(Move(runner)->SpeedMultiple, 0);
    zone->OnTriggerExit(BodyCollider(runner));
    EXPECT_FLOAT_EQ(Move(runner)->SpeedMultiple, 1);
}

TEST_F(HazardsTest, ASendBackPutsEveryFallenBlockOfEveryGroupBackInPlace) {
    std::vector<engine::SceneObject*> blocks;
    std::vector<Vec3> placed;
    for (int g = 0; g < 2; ++g) {
        engine::SceneObject* group = world_.CreateObject("Drops");
        group->GetTransform().SetPosition({10.f * g, 2, 0});
        group->AddComponent<DropReset>();
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject* block = world_.CreateObject("Block", group);
            block->GetTransform().SetLocalPosition({float(i), 0, 0.5f * g});
            block->AddComponent<engine::BoxCollider>();
            block->AddComponent<DropBlock>();
            blocks.push_back(block);
            placed.push_back(block->GetTransform().LocalPosition());
        }
    }
    // The groups note their children's places during this frame, so it has to run before any block
    // falls.
    RunFrames(1);
    EXPECT_EQ(blocks[0]->Parent()->GetComponent<DropReset>()->dropBlockPos.size(), 3u);
    // Blocks 0 to 2 are the first group's and 3 to 5 the second's, so one falls in the first and
    // two in the second. Adding the body by hand skips the touch and its delay.
    for (engine::SceneObject* block : {blocks[1], blocks[4], blocks[5]})
        block->AddComponent<engine::Rigidbody>();
    RunSeconds(1);  // they fall and tumble
    ASSERT_LT(blocks[1]->GetTransform().LocalPosition().y, -1.f);

    engine::SceneObject* runner = MakeRunner("Player2");
    SendArgs(EventID::BackToCheckPoint, runner);
    RunFrames(2);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NEAR(glm::distance(blocks[i]->GetTransform().LocalPosition(), placed[i]), 0, 1e-4) << i;
        // The quaternions are subtracted rather than compared by angle, which demands the identity
        // itself: its negative, though the same rotation, would be 2 away.
        EXPECT_NEAR(glm::length(blocks[i]->GetTransform().LocalRotation() - engine::kIdentityRotation), 0,
                    1e-5);
        EXPECT_EQ(blocks[i]->GetComponent<engine::Rigidbody>(), nullptr) << i;
    }
}

// A touch just before a runner's return would otherwise drop the block again after the reset.
TEST_F(HazardsTest, ASendBackPutsTheBlocksBackForGoodEvenWithATouchPending) {
    engine::SceneObject* group = world_.CreateObject("Drops");
    group->AddComponent<DropReset>();
    std::vector<DropBlock*> blocks;
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject* block = world_.CreateObject("Block", group);
        block->GetTransform().SetLocalPosition({float(i), 0, 0});
        block->AddComponent<engine::BoxCollider>();
        blocks.push_back(block->AddComponent<DropBlock>());
        blocks.back()->Time = 0.5f;
    }
    RunFrames(1);
    engine::SceneObject* runner = MakeRunner("Player1");
    for (DropBlock* block : blocks)
        block->OnCollisionEnter(Touch(runner));
    RunSeconds(0.3);
    SendArgs(EventID::BackToCheckPoint, runner);
    RunSeconds(0.5);  // past the touch's delay
    for (DropBlock* block : blocks)
        EXPECT_EQ(block->Owner()->GetComponent<engine::Rigidbody>(), nullptr)
            << "dropped again after the reset";

    // A touch after the reset drops it as ever.
    blocks[0]->OnCollisionEnter(Touch(runner));
    RunSeconds(0.6);
    EXPECT_NE(blocks[0]->Owner()->GetComponent<engine::Rigidbody>(), nullptr);
}

TEST_F(HazardsTest, ADisabledDropResetIgnoresSendBacks) {
    engine::SceneObject* group = world_.CreateObject("Drops");
    auto* reset = group->AddComponent<DropReset>();
    engine::SceneObject* block = world_.CreateObject("Block", group);
    RunFrames(1);
    block->GetTransform().SetLocalPosition({0, -5, 0});
    // While disabled, the reset must leave the block at -5; enabled again, it returns the block to
    // 0, its height on the first frame. The event carries the block instead of a runner, so the
    // reset cannot depend on who is sent back.
    reset->SetEnabled(false);
    SendArgs(EventID::BackToCheckPoint, block);
    EXPECT_FLOAT_EQ(block->GetTransform().LocalPosition().y, -5);
    reset->SetEnabled(true);
    SendArgs(EventID::BackToCheckPoint, block);
    EXPECT_FLOAT_EQ(block->GetTransform().LocalPosition().y, 0);
}

}  // namespace
}  // namespace game
