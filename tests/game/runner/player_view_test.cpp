#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "game/runner/mesh_helper.h"
#include "game/runner/mesh_offset.h"
#include "tests/game/runner/runner_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class PlayerViewTest : public testing::RunnerFixture {
  protected:
    void SetUp() override {
        // A skin 2 units deep with a foot model as its second child.
        auto box = [](Vec3 at, Vec3 size) {
            return nlohmann::json{
                {"name", "part"},
                {"transform", {{"position", {at.x, at.y, at.z}}, {"scale", {size.x, size.y, size.z}}}},
                {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}}}}};
        };
        world_.Resources().AddTemplate(
            "Deep", {{"name", "Deep"},
                     {"children", {box({0, 0, 0}, {1, 1, 2}), box({0, -1, 0}, {0.3f, 0.2f, 0.3f})}}});
        world_.Resources().AddTemplate("Fixed", {{"name", "Fixed"},
                                                 {"components", {{{"type", "MeshOffset"}, {"Size", 1}}}},
                                                 {"children", {box({0, 0, 0}, {3, 3, 3})}}});
    }
};

TEST_F(PlayerViewTest, ASkinIsFittedToTheBodyUnlessItFixesItsSize) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);

    view->SetBody(world_.Instantiate("Deep"));
    RunFrames(1);
    engine::SceneObject* deep = view->Body->Child(0);
    EXPECT_NEAR(deep->GetTransform().LocalScale().z, 1.1f / 2.f, 1e-4);
    EXPECT_FALSE(deep->Child(1)->ActiveSelf());  // the foot model waits hidden
    EXPECT_EQ(deep->GetTransform().LocalPosition(), Vec3(0.f));

    view->SetBody(world_.Instantiate("Fixed"));
    RunFrames(1);
    ASSERT_EQ(view->Body->ChildCount(), 1u);
    EXPECT_EQ(view->Body->Child(0)->GetTransform().LocalScale(), Vec3(1.f));

    view->ClearBody();
    RunFrames(1);
    EXPECT_EQ(view->Body->ChildCount(), 0u);
}

TEST_F(PlayerViewTest, FeetGoOnlyToLegPointsThatStillCountTwoChildren) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);
    view->SetBody(world_.Instantiate("Deep"));
    const engine::Points stroke = Stroke(4);
    view->SetLegs(&stroke);  // one segment per leg and nothing to replace: no feet
    EXPECT_EQ(view->RightPoint->ChildCount(), 1u);
    RunFrames(1);

    RunSeconds(0.5);  // let the grow finish: the hub is back at full size

    view->SetLegs(&stroke);  // the old segment still counts until the frame ends
    ASSERT_EQ(view->RightPoint->ChildCount(), 3u);
    EXPECT_TRUE(view->RightPoint->Child(2)->ActiveSelf());
    RunSeconds(0.5);
    ASSERT_EQ(view->RightPoint->ChildCount(), 2u);
    engine::SceneObject* segment = view->RightPoint->Child(0);
    engine::SceneObject* foot = view->RightPoint->Child(1);
    // At the outer end of the segment, its up axis pointing back along it.
    const engine::Transform& s = segment->GetTransform();
    const Vec3 outerEnd = s.Position() + s.Forward() * s.LocalScale().z * 0.5f;
    EXPECT_NEAR(glm::distance(foot->GetTransform().Position(), outerEnd), 0, 1e-3);
    EXPECT_NEAR(glm::dot(foot->GetTransform().Up(), -s.Forward()), 1, 1e-3);
    EXPECT_EQ(view->LeftPoint->ChildCount(), 2u);
}

TEST_F(PlayerViewTest, TheStrokesDistanceFromTheCameraDoesNotMatter) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);
    auto legFor = [&](float z) {
        const engine::Points stroke = {{0, 0, z}, {1, 1, z + 7}, {3, 0, z - 2}};
        view->SetLegs(&stroke);
        RunSeconds(0.5);  // a leg built while the last one still grows comes out larger
        auto* c = view->RightPoint->GetComponent<engine::CapsuleCollider>();
        return std::tuple(c->height, c->radius, c->center);
    };
    EXPECT_EQ(legFor(0), legFor(25));
}

TEST_F(PlayerViewTest, TheFinishShrinksOnlyThatRunnersLegs) {
    engine::SceneObject* p1 = MakeRunner("Player1");
    engine::SceneObject* p2 = MakeRunner("Player2", {0, 1.5f, 10});
    SendArgs(EventID::MatchEnd, p1);
    RunSeconds(0.25);
    EXPECT_LT(View(p1)->LegCenter->GetTransform().LocalScale().x, 1.f);
    EXPECT_EQ(View(p2)->LegCenter->GetTransform().LocalScale().x, 1.f);
    RunSeconds(0.4);
    EXPECT_FALSE(View(p1)->LegCenter->ActiveSelf());
    EXPECT_EQ(View(p1)->LegCenter->GetTransform().LocalScale().x, 1.f);
    EXPECT_TRUE(View(p2)->LegCenter->ActiveSelf());

    SendArgs(EventID::PlayerWin, p1);
    EXPECT_TRUE(p1->FindChild("Wind")->ActiveSelf());
    EXPECT_FALSE(p2->FindChild("Wind")->ActiveSelf());
    SendArgs(EventID::LoadScene, false);
    EXPECT_TRUE(View(p1)->LegCenter->ActiveSelf());
    EXPECT_FALSE(p1->FindChild("Wind")->ActiveSelf());
}

TEST_F(PlayerViewTest, BoundsAreMeasuredInTheObjectsOwnFrame) {
    engine::SceneObject* model = world_.Instantiate("Deep");
    model->GetTransform().SetPosition({5, 2, 1});
    model->GetTransform().SetEulerAngles({0, 90, 0});
    model->GetTransform().SetLocalScale(Vec3(3.f));
    model->Child(1)->SetActive(false);
    const engine::Bounds box = MeshHelper::GetBounds(model);
    EXPECT_NEAR(box.Size().x, 1, 1e-4);
    EXPECT_NEAR(box.Size().z, 2, 1e-4);
    EXPECT_NEAR(glm::length(box.Center()), 0, 1e-4);
    // Put back where it was.
    EXPECT_NEAR(glm::distance(model->GetTransform().Position(), Vec3(5, 2, 1)), 0, 1e-5);
    EXPECT_EQ(model->GetTransform().LocalScale(), Vec3(3.f));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

class DressingTest : public testing::RunnerFixture {};

TEST_F(DressingTest, TheHumanRunnerWearsTheCurrentSkinAndKeyACyclesThemAll) {
    world_.CreateObject("GameRoot");
    for (const auto& skin : GameMgr::Instance()->GetSkinConfig().SkinList)
        world_.Resources().AddTemplate(skin.Id,
                                       {{"name", skin.Id}, {"children", {{{"name", skin.Id + "Model"}}}}});
    GameMgr* mgr = GameMgr::Instance();
    engine::SceneObject* human = mgr->CreatePlayer("Player1");
    ASSERT_NE(human, nullptr);
    EXPECT_FALSE(Move(human)->Enabled());

    mgr->ChangeCurSkin("fish");
    RunFrames(1);
    ASSERT_EQ(View(human)->Body->ChildCount(), 1u);
    EXPECT_EQ(View(human)->Body->Child(0)->Name(), "fish(Clone)");

    const auto& skins = mgr->GetSkinConfig().SkinList;
    for (size_t i = 0; i < skins.size() + 1; ++i) {
        world_.Input().QueueKey(engine::Key::A, true);
        world_.Input().BeginFrame();
        RunFrames(1);
        world_.Input().QueueKey(engine::Key::A, false);
        world_.Input().BeginFrame();
        RunFrames(1);
        EXPECT_EQ(View(human)->Body->Child(0)->Name(), skins[i % skins.size()].Id + "(Clone)");
    }
    EXPECT_EQ(mgr->GetPlayerData().UseSkinName(), "fish");  // the cycle saves nothing
    EXPECT_EQ(mgr->GetPlayerData().SkinList().size(), 1u);
}

}  // namespace
}  // namespace game
