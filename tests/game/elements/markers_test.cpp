#include <gtest/gtest.h>

#include "engine/render/animation.h"
#include "engine/ui/controller.h"
#include "engine/ui/world_panel.h"
#include "game/elements/check_point.h"
#include "game/elements/end_point.h"
#include "game/elements/rush_board.h"
#include "game/elements/rush_board_cup.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class MarkersTest : public testing::ElementFixture {
  protected:
    // A board with its label and its cup, built inactive so the label is set up before it wakes.
    RushBoard* MakeBoard(int32_t gold, float x) {
        engine::SceneObject* board = world_.CreateObject("RushBoard");
        board->SetActive(false);
        board->GetTransform().SetPosition({x, 0, 0});
        auto* box = board->AddComponent<engine::BoxCollider>();
        box->SetTrigger(true);
        auto* label = board->AddComponent<engine::ui::WorldPanel>();
        label->packageName = "Korvel";
        label->componentName = "RushBoardLabel";
        auto* rush = board->AddComponent<RushBoard>();
        rush->Gold = gold;
        engine::SceneObject* cup = world_.CreateObject("Cup", board);
        cup->AddComponent<RushBoardCup>();
        world_.CreateObject("SprayEffect", cup);
        board->SetActive(true);
        return rush;
    }
    static engine::SceneObject* Spray(RushBoard* board) {
        return board->Owner()->Child(0)->FindChild("SprayEffect");
    }
    static int Lit(RushBoard* board) { return board->uiPanel->UI()->GetController("c1")->SelectedIndex(); }
};

// Through the physics: the runner's body is moved into the marker's box, out, and in again.
TEST_F(MarkersTest, ACheckPointMovesItsRunnersReturnOnceAndPlaysItsAnimation) {
    CheckPoint* check = MakeTrigger<CheckPoint>("Check", {20, 1, 0}, {1, 4, 4});
    auto* animation = check->Owner()->AddComponent<engine::Animation>();
    // Switched off by hand, so that finding it enabled later can only be the check point's doing.
    animation->SetEnabled(false);
    engine::SceneObject* runner = MakeRunner("Player1", {0, 1.5f, 0});
    auto& positions = world_.Service<CheckPositions>();
    positions.SetCheckPos("Player1", {0, 1.5f, 0});
    RunFrames(2);
    EXPECT_EQ(*positions.GetCheckPos("Player1"), Vec3(0, 1.5f, 0));

    runner->GetTransform().SetPosition({20, 1.5f, 0});
    RunFrames(3);
    // The return lies 1.5 above the marker's own height: 1 + 1.5 = 2.5. SetCheckPos, by contrast,
    // stores a position just as given.
    EXPECT_EQ(*positions.GetCheckPos("Player1"), Vec3(20, 2.5f, 0));
    EXPECT_FALSE(check->Owner()->GetComponent<engine::BoxCollider>()->Enabled());
    EXPECT_TRUE(animation->Enabled());

    // A different return is planted before the runner leaves and enters again. With its collider
    // disabled the check point no longer notices the entry, so the planted value must survive.
    positions.SetCheckPos("Player1", {1, 2, 3});
    runner->GetTransform().SetPosition({0, 1.5f, 0});
    RunFrames(3);
    runner->GetTransform().SetPosition({20, 1.5f, 0});
    RunFrames(3);
    EXPECT_EQ(*positions.GetCheckPos("Player1"), Vec3(1, 2, 3));
    // A runner that was never given a return has none, and the lookup comes back empty instead of
    // with a default position.
    EXPECT_FALSE(positions.GetCheckPos("Player2"));
}

TEST_F(MarkersTest, AFinishFiresOncePerRaceAndIsReArmedAtTheStart) {
    Recorder& ends = Record(EventID::MatchEnd);
    EndPoint* finish = MakeTrigger<EndPoint>("End", {50, 0, 0});
    auto* collider = finish->Owner()->GetComponent<engine::Collider>();
    engine::SceneObject* runner = MakeRunner("Player2");
    engine::SceneObject* crate = world_.CreateObject("Crate");
    // Something that is no runner neither ends the match nor uses up the finish.
    finish->OnTriggerEnter(*crate->AddComponent<engine::BoxCollider>());
    EXPECT_TRUE(ends.objects.empty());
    EXPECT_TRUE(collider->Enabled());

    // A leg is enough here, unlike for the fire, and the event carries the runner, not the part
    // that touched.
    finish->OnTriggerEnter(PartCollider(runner, "RightPoint"));
    ASSERT_EQ(ends.objects.size(), 1u);
    EXPECT_EQ(ends.objects[0], runner);
    EXPECT_FALSE(collider->Enabled());
    Send(EventID::MatchStart);
    EXPECT_TRUE(collider->Enabled());

    // A finish whose piece is switched off does not re-arm.
    collider->SetEnabled(false);
    finish->Owner()->SetActive(false);
    Send(EventID::MatchStart);
    EXPECT_FALSE(collider->Enabled());
}

TEST_F(MarkersTest, ARushBoardShowsItsBonusLightsSpraysAndPaysOnlyTheHumanRunner) {
    // The gold is held by a singleton rather than by this test's world, so it is zeroed before
    // anything is counted.
    GameMgr::Instance()->RushGold = 0;
    RushBoard* low = MakeBoard(20, 100);
    RushBoard* high = MakeBoard(50, 104);
    RushBoard* last = MakeBoard(80, 108);
    RunFrames(1);
    ASSERT_NE(low->uiPanel, nullptr);
    ASSERT_NE(low->uiPanel->UI(), nullptr);
    EXPECT_EQ(low->uiPanel->UI()->GetChild("n1")->Text(), "20");
    EXPECT_EQ(last->uiPanel->UI()->GetChild("n1")->Text(), "80");
    EXPECT_FALSE(Spray(low)->ActiveSelf());
    EXPECT_EQ(Lit(low), 0);

    engine::SceneObject* human = MakeRunner("Player1");
    engine::SceneObject* computer = MakeRunner("Player2");
    low->OnTriggerEnter(BodyCollider(human));
    high->OnTriggerEnter(BodyCollider(human));
    // The later board's bonus replaces the earlier one instead of adding to it: 20 and then 50
    // leaves 50, not 70.
    EXPECT_EQ(GameMgr::Instance()->RushGold, 50);
    EXPECT_EQ(Lit(high), 1);
    EXPECT_TRUE(Spray(high)->ActiveSelf());
    EXPECT_FALSE(high->Owner()->GetComponent<engine::Collider>()->Enabled());

    last->OnTriggerEnter(BodyCollider(computer));
    // The board is worth 80, yet the gold stays at 50: the computer's crossing gives the show
    // without the pay.
    EXPECT_EQ(GameMgr::Instance()->RushGold, 50);
    EXPECT_EQ(Lit(last), 1);
    EXPECT_TRUE(Spray(last)->ActiveSelf());
}

TEST_F(MarkersTest, ACupHidesItsSprayUntilItIsCrossed) {
    engine::SceneObject* cup = world_.CreateObject("Cup");
    auto* rush = cup->AddComponent<RushBoardCup>();
    // The spray is created after the cup's component, so the cup can only find it at a later
    // moment, which the frame provides.
    engine::SceneObject* spray = world_.CreateObject("SprayEffect", cup);
    RunFrames(1);
    EXPECT_FALSE(spray->ActiveSelf());
    rush->Spray();
    EXPECT_TRUE(spray->ActiveSelf());
    // A second call leaves the spray on; it does not toggle it.
    rush->Spray();
    EXPECT_TRUE(spray->ActiveSelf());
}

}  // namespace
}  // namespace game
