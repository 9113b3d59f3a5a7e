#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/flow/tweens.h"
#include "engine/physics/collider.h"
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
            // Builds a template node holding a unit box, so its scale is also its size in the
            // parent.
            return nlohmann::json{
                {"name", "part"},
                {"transform", {{"position", {at.x, at.y, at.z}}, {"scale", {size.x, size.y, size.z}}}},
                {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}}}}};
        };
        world_.Resources().AddTemplate(
            "Deep", {{"name", "Deep"},
                     {"children", {box({0, 0, 0}, {1, 1, 2}), box({0, -1, 0}, {0.3f, 0.2f, 0.3f})}}});
        // The MeshOffset component is what exempts this skin from fitting: its box is 3 units deep
        // and would otherwise be shrunk.
        world_.Resources().AddTemplate("Fixed", {{"name", "Fixed"},
                                                 {"components", {{{"type", "MeshOffset"}, {"Size", 1}}}},
                                                 {"children", {box({0, 0, 0}, {3, 3, 3})}}});
    }

    // The real runner with thicker legs, and leg points authored off the axle.
    engine::SceneObject* MakeWideRunner() {
        // A copy, so the edits below leave the shared PlayerView template as it was for other
        // runners.
        nlohmann::json wide = world_.Resources().LoadTemplate("PlayerView")->data;
        for (auto& c : wide["components"])
            if (c["type"] == "PlayerView") c["LegWidth"] = 0.3f;
        for (auto& hub : wide["children"]) {
            if (hub["name"] != "LegCenter") continue;
            // z is authored as 0 for both points, so the distance between the legs that the tests
            // see must come from the component.
            for (auto& point : hub["children"])
                point["transform"]["position"] = point["name"] == "RightPoint"
                                                     ? nlohmann::json{0.2f, 0.1f, 0}
                                                     : nlohmann::json{-0.2f, 0.3f, 0};
        }
        world_.Resources().AddTemplate("WideRunner", wide);
        engine::SceneObject* runner = world_.Instantiate("WideRunner");
        // ASSERT_NE would not compile here, because it returns without a value and this function
        // returns a pointer.
        EXPECT_NE(runner, nullptr);
        runner->SetName("Player1");
        return runner;
    }

    // The children of the ready-made group "Leg" + k, as authored.
    const nlohmann::json& GroupSegments(int k) {
        // The map keeps the template alive, since the returned reference points into its data and
        // has to outlast this call.
        groups_[k] = world_.Resources().LoadTemplate("Leg" + std::to_string(k));
        return groups_[k]->data.at("children");
    }
    // Which ready-made group the right leg was copied from: its segments sit where the group's do.
    int BuiltGroup(PlayerView* view) {
        // Compares the number of segments first and then their local positions, which the hub's
        // size does not affect. Run a frame after a rebuild before calling it, as old segments
        // waiting to be destroyed would spoil the count.
        for (int k = 1; k <= PlayerView::kLegGroups; ++k) {
            const nlohmann::json& segments = GroupSegments(k);
            if (segments.size() != view->RightPoint->ChildCount()) continue;
            bool same = true;
            for (size_t i = 0; i < segments.size(); ++i) {
                const auto& p = segments[i]["transform"]["position"];
                const Vec3 authored(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
                same = same && glm::distance(view->RightPoint->Child(i)->GetTransform().LocalPosition(),
                                             authored) < 1e-4f;
            }
            if (same) return k;
        }
        // Groups are numbered from 1, so 0 stands for no match.
        return 0;
    }

  private:
    std::map<int, std::shared_ptr<const engine::Template>> groups_;
};

TEST_F(PlayerViewTest, ASkinIsFittedToTheBodyUnlessItFixesItsSize) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);

    view->SetBody(world_.Instantiate("Deep"));
    // Gives the skin that was replaced a frame to disappear, so that Child(0) is the new one.
    RunFrames(1);
    engine::SceneObject* deep = view->Body->Child(0);
    // The body is 1.1 deep and the skin 2, which gives a scale of 0.55.
    EXPECT_NEAR(deep->GetTransform().LocalScale().z, 1.1f / 2.f, 1e-4);
    EXPECT_FALSE(deep->Child(1)->ActiveSelf());  // the foot model waits hidden
    EXPECT_EQ(deep->GetTransform().LocalPosition(), Vec3(0.f));

    view->SetBody(world_.Instantiate("Fixed"));
    RunFrames(1);
    ASSERT_EQ(view->Body->ChildCount(), 1u);
    EXPECT_EQ(view->Body->Child(0)->GetTransform().LocalScale(), Vec3(1.f));

    // Taking the skin off leaves Body itself in place with no children.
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

    view->SetLegs(&stroke);  // the old segment, taken off, still counts in the frame it goes
    ASSERT_EQ(view->RightPoint->ChildCount(), 2u);
    EXPECT_TRUE(view->RightPoint->Child(1)->ActiveSelf());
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

// New legs are made of the old ones' parts, kept when they came off: they must come out exactly
// as legs made afresh, to the bit, since the leg points' colliders are sized from them.
TEST_F(PlayerViewTest, LegsMadeOfKeptPartsAreExactlyLegsMadeAfresh) {
    struct Step {
        const char* what;
        uint32_t seed;  // ready-made legs drawn with this seed; 0: the stroke
        engine::Points stroke;
    };
    const Step steps[] = {
        {"drawn, one segment", 0, Stroke(4)},
        {"ready-made", 7, {}},
        {"drawn, two segments", 0, {{0, 3, 5}, {2, 0, 5}, {4, 3, 5}}},
        {"ready-made, another group", 11, {}},
        {"ready-made, the same group again", 11, {}},
        {"drawn, three segments", 0, {{0, 3, 5}, {1, 1, 5}, {3, 0, 5}, {5, 2, 5}}},
    };
    // Both runners held still, their hubs unturned: a leg's parts follow the pose of what they
    // hang from, and only what the kept parts bring may differ.
    const auto still = [](engine::SceneObject* runner) {
        Move(runner)->SetEnabled(false);
        Body(runner)->SetKinematic(true);
        return runner;
    };
    PlayerView* reused = View(still(MakeRunner("Player1")));
    reused->SetBody(world_.Instantiate("Deep"));
    RunFrames(1);
    world_.Random().Seed(3);
    reused->SetRamdomLeg();
    RunSeconds(0.5);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Afresh: a runner whose old legs were of the other kind, so that it has no part to
        // use again but does take legs off, as the feet count what was taken off.
        engine::SceneObject* freshRunner = still(MakeRunner("Fresh"));
        PlayerView* fresh = View(freshRunner);
        fresh->SetBody(world_.Instantiate("Deep"));
        RunFrames(1);
        const engine::Points otherKind = Stroke(3);
        if (step.seed == 0) {
            world_.Random().Seed(1);
            fresh->SetRamdomLeg();
        } else {
            fresh->SetLegs(&otherKind);
        }
        RunSeconds(0.5);  // their grow done, as the other runner's
        // The same pose for both, down to the skin a foot is copied from.
        for (PlayerView* view : {reused, fresh}) {
            view->Owner()->GetTransform().SetPosition({0, 1.5f, 0});
            view->Owner()->GetTransform().SetRotation(engine::kIdentityRotation);
        }
        for (auto part :
             {+[](PlayerView* v) { return v->Body; }, +[](PlayerView* v) { return v->Body->Child(0); }}) {
            const engine::Transform& from = part(reused)->GetTransform();
            engine::Transform& to = part(fresh)->GetTransform();
            to.SetLocalPosition(from.LocalPosition());
            to.SetLocalRotation(from.LocalRotation());
            to.SetLocalScale(from.LocalScale());
        }
        for (PlayerView* view : {reused, fresh}) {
            if (step.seed == 0) {
                view->SetLegs(&step.stroke);
            } else {
                world_.Random().Seed(step.seed);
                view->SetRamdomLeg();
            }
        }
        for (auto point : {&PlayerView::RightPoint, &PlayerView::LeftPoint}) {
            engine::SceneObject* a = reused->*point;
            engine::SceneObject* b = fresh->*point;
            ASSERT_EQ(a->ChildCount(), b->ChildCount());
            for (size_t i = 0; i < a->ChildCount(); ++i) {
                const engine::Transform& ta = a->Child(i)->GetTransform();
                const engine::Transform& tb = b->Child(i)->GetTransform();
                EXPECT_EQ(ta.LocalPosition(), tb.LocalPosition()) << "child " << i;
                EXPECT_EQ(ta.LocalRotation(), tb.LocalRotation()) << "child " << i;
                EXPECT_EQ(ta.LocalScale(), tb.LocalScale()) << "child " << i;
                EXPECT_EQ(a->Child(i)->ActiveSelf(), b->Child(i)->ActiveSelf()) << "child " << i;
                EXPECT_EQ(a->Child(i)->Layer(), b->Child(i)->Layer()) << "child " << i;
            }
            const auto* ca = a->GetComponent<engine::CapsuleCollider>();
            const auto* cb = b->GetComponent<engine::CapsuleCollider>();
            ASSERT_TRUE(ca && cb);
            EXPECT_EQ(ca->Center(), cb->Center());
            EXPECT_EQ(ca->Radius(), cb->Radius());
            EXPECT_EQ(ca->Height(), cb->Height());
        }
        world_.Destroy(freshRunner);
        RunSeconds(0.5);
    }
}

// A tap on the pad is a one-point stroke: the legs stay as they are, feet and all.
TEST_F(PlayerViewTest, ATapKeepsTheLegsWithoutStackingFeet) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);
    view->SetBody(world_.Instantiate("Deep"));
    const engine::Points vee = {{0, 3, 5}, {2, 0, 5}, {4, 3, 5}};
    view->SetLegs(&vee);
    RunSeconds(0.5);
    const size_t right = view->RightPoint->ChildCount(), left = view->LeftPoint->ChildCount();
    ASSERT_EQ(right, 3u);  // two segments and a foot
    const engine::Points tap = {{1, 1, 5}};
    for (int i = 0; i < 4; ++i) {
        view->SetLegs(&tap);
        RunSeconds(0.5);
        EXPECT_EQ(view->RightPoint->ChildCount(), right) << "tap " << i;
        EXPECT_EQ(view->LeftPoint->ChildCount(), left) << "tap " << i;
    }
    const engine::Points none;
    view->SetLegs(&none);
    RunFrames(1);
    EXPECT_EQ(view->RightPoint->ChildCount(), right);
}

TEST_F(PlayerViewTest, TheStrokesDistanceFromTheCameraDoesNotMatter) {
    engine::SceneObject* runner = MakeRunner("Player1");
    PlayerView* view = View(runner);
    auto legFor = [&](float z, float dz1, float dz2) {
        const engine::Points stroke = {{0, 0, z}, {1, 1, z + dz1}, {3, 0, z + dz2}};
        view->SetLegs(&stroke);
        RunSeconds(0.5);  // a leg built while the last one still grows comes out larger
        auto* c = view->RightPoint->GetComponent<engine::CapsuleCollider>();
        return std::tuple(c->Height(), c->Radius(), c->Center());
    };
    const auto flat = legFor(0, 0, 0);
    EXPECT_EQ(legFor(25, 0, 0), flat);
    // Only x and y shape the leg: points of one stroke at different depths draw the same leg.
    EXPECT_EQ(legFor(0, 7, -2), flat);
    EXPECT_EQ(legFor(25, -3, 4), flat);
    for (size_t i = 0; i < view->RightPoint->ChildCount(); ++i)
        EXPECT_NEAR(view->RightPoint->Child(i)->GetTransform().LocalPosition().z, 0, 1e-6);
}

TEST_F(PlayerViewTest, TheLegPointsSitEitherSideOfTheBodyByTheLegWidth) {
    struct Case {
        const char* what;
        engine::SceneObject* runner;
        Vec3 right, left;
    };
    const Case cases[] = {
        {"default width", MakeRunner("Player1"), {0, 0, 0.55f}, {0, 0, -0.55f}},
        {"thick legs, points off the axle", MakeWideRunner(), {0.2f, 0.1f, 0.65f}, {-0.2f, 0.3f, -0.65f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(glm::distance(View(c.runner)->RightPoint->GetTransform().LocalPosition(), c.right), 0,
                    1e-6);
        EXPECT_NEAR(glm::distance(View(c.runner)->LeftPoint->GetTransform().LocalPosition(), c.left), 0,
                    1e-6);
    }
}

TEST_F(PlayerViewTest, TheLegWidthSetsTheThicknessOfEverySegment) {
    PlayerView* view = View(MakeWideRunner());
    const engine::Points stroke = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}};
    view->SetLegs(&stroke);
    for (engine::SceneObject* point : {view->RightPoint, view->LeftPoint}) {
        ASSERT_EQ(point->ChildCount(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const Vec3 s = point->Child(i)->GetTransform().LocalScale();
            EXPECT_NEAR(s.x, 0.3f, 1e-5);
            EXPECT_NEAR(s.y, 0.3f, 1e-5);
            // Each half of the stroke is the square root of 5 long, about 2.236. It is halved for
            // the leg point and stretched by 1.3, which gives about 1.453.
            EXPECT_NEAR(s.z, 1.3f * 0.5f * std::sqrt(5.f), 1e-4);
        }
    }
    RunSeconds(0.5);

    // A ready-made leg keeps the lengths of its group and takes the runner's thickness.
    view->SetRamdomLeg();
    // Lets the two drawn segments go, so that the child count matches the group's.
    RunFrames(1);
    const int group = BuiltGroup(view);
    ASSERT_NE(group, 0);
    const nlohmann::json& segments = GroupSegments(group);
    for (engine::SceneObject* point : {view->RightPoint, view->LeftPoint}) {
        ASSERT_EQ(point->ChildCount(), segments.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            const Vec3 s = point->Child(i)->GetTransform().LocalScale();
            EXPECT_NEAR(s.x, 0.3f, 1e-5);
            EXPECT_NEAR(s.y, 0.3f, 1e-5);
            EXPECT_NEAR(s.z, segments[i]["transform"]["scale"][2].get<float>(), 1e-4);
        }
    }
}

TEST_F(PlayerViewTest, AReadyMadeLegsLeftCopyIsItsMirrorImage) {
    PlayerView* view = View(MakeRunner("Player1"));
    for (int draw = 0; draw < 4; ++draw) {
        view->SetRamdomLeg();
        RunSeconds(0.4);  // grown: the capsules measure the legs at full size
        const int group = BuiltGroup(view);
        SCOPED_TRACE("Leg" + std::to_string(group));
        ASSERT_NE(group, 0);
        ASSERT_EQ(view->LeftPoint->ChildCount(), view->RightPoint->ChildCount());
        for (size_t i = 0; i < view->RightPoint->ChildCount(); ++i) {
            const engine::Transform& r = view->RightPoint->Child(i)->GetTransform();
            const engine::Transform& l = view->LeftPoint->Child(i)->GetTransform();
            const Vec3 rp = r.LocalPosition(), lp = l.LocalPosition();
            EXPECT_NEAR(glm::distance(lp, Vec3(-rp.x, -rp.y, 0)), 0, 1e-5);
            // Pointing back the other way about the axle.
            const Vec3 rf = r.LocalRotation() * Vec3(0, 0, 1), lf = l.LocalRotation() * Vec3(0, 0, 1);
            EXPECT_NEAR(glm::distance(lf, Vec3(-rf.x, -rf.y, rf.z)), 0, 1e-4);
        }
        auto* right = view->RightPoint->GetComponent<engine::CapsuleCollider>();
        auto* left = view->LeftPoint->GetComponent<engine::CapsuleCollider>();
        EXPECT_NEAR(left->Height(), right->Height(), 1e-4);
        EXPECT_NEAR(left->Radius(), right->Radius(), 1e-4);
        EXPECT_NEAR(left->Center().x, -right->Center().x, 1e-4);
        EXPECT_NEAR(left->Center().y, -right->Center().y, 1e-4);
        EXPECT_GT(right->Center().x, 0.5f);  // the groups reach forward from the hub
    }
}

TEST_F(PlayerViewTest, EveryReadyMadeGroupComesUp) {
    PlayerView* view = View(MakeRunner("Player2"));
    std::set<int> seen;
    // If the eight groups are equally likely, 80 draws miss at least one of them about twice in
    // ten thousand runs.
    for (int draw = 0; draw < 80; ++draw) {
        view->SetRamdomLeg();
        RunFrames(1);
        seen.insert(BuiltGroup(view));
    }
    // An exact set also catches a leg that matches no group, since BuiltGroup() would then add a
    // 0.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(PlayerViewTest, ALegBuiltWhileTheHubIsSmallIsAsLargeAsItsStroke) {
    // Every segment is LegWidth thick and 1.3 times its gap long in the leg point, however small
    // the hub is when the stroke arrives; the grow then starts from a third as always.
    PlayerView* view = View(MakeRunner("Player1"));
    // A leg sized in world units would come out twice as large under this hub, 5.2 long and not
    // 2.6.
    view->LegCenter->GetTransform().SetLocalScale(Vec3(0.5f));
    const engine::Points stroke = Stroke(4);  // 2 units in the leg point
    view->SetLegs(&stroke);
    ASSERT_EQ(view->RightPoint->ChildCount(), 1u);
    const Vec3 s = view->RightPoint->Child(0)->GetTransform().LocalScale();
    EXPECT_NEAR(s.x, 0.1f, 1e-5);
    EXPECT_NEAR(s.z, 1.3f * 2, 1e-4);
    // No frame has run yet, so SetLegs() itself must put the hub at the start of the grow.
    EXPECT_NEAR(view->LegCenter->GetTransform().LocalScale().x, 0.3f, 1e-6);
}

// Players draw again while the last legs are still growing. The new legs must come out as the
// stroke says, with colliders that fit them, and the new grow must be the only one at work.
TEST_F(PlayerViewTest, LegsRebuiltDuringAGrowMatchTheirStrokeAndTheirColliders) {
    struct Case {
        const char* what;
        bool drawn;
    };
    for (const Case& c : {Case{"drawn", true}, Case{"ready-made", false}}) {
        SCOPED_TRACE(c.what);
        PlayerView* view = View(MakeRunner("Player1"));
        const engine::Points first = Stroke(2), second = Stroke(4);
        view->SetLegs(&first);
        RunFrames(4, 0.05);  // 0.2 s into the grow: the hub at 0.7
        ASSERT_NEAR(view->LegCenter->GetTransform().LocalScale().x, 0.7f, 1e-4);
        if (c.drawn)
            view->SetLegs(&second);
        else
            view->SetRamdomLeg();
        RunFrames(1, 0.05);
        EXPECT_EQ(world_.Service<engine::Tweens>().Count(), 1u) << "the earlier grow still runs";
        RunSeconds(0.5, 0.05);
        ASSERT_EQ(view->LegCenter->GetTransform().LocalScale(), Vec3(1.f));

        for (engine::SceneObject* point : {view->RightPoint, view->LeftPoint}) {
            auto* capsule = point->GetComponent<engine::CapsuleCollider>();
            ASSERT_NE(capsule, nullptr);
            const engine::Bounds seen = MeshHelper::GetBounds(point);
            EXPECT_NEAR(seen.Size().x, capsule->Height(), 1e-3) << point->Name();
            EXPECT_NEAR(seen.Size().y * 0.5f, capsule->Radius(), 1e-3) << point->Name();
            if (c.drawn) {
                EXPECT_NEAR(seen.Size().x, 1.3f * 2, 1e-3) << point->Name();
            }
        }
        if (!c.drawn) {
            const int k = BuiltGroup(view);
            ASSERT_NE(k, 0);
            const nlohmann::json& segments = GroupSegments(k);
            for (size_t i = 0; i < segments.size(); ++i)
                EXPECT_NEAR(view->RightPoint->Child(i)->GetTransform().LocalScale().z,
                            segments[i]["transform"]["scale"][2].get<float>(), 1e-4);
        }
        world_.Destroy(view->Owner());
        RunFrames(1);
    }
}

TEST_F(PlayerViewTest, NewLegsGrowLinearlyFromAThirdInAThirdOfASecond) {
    struct Case {
        const char* what;
        void (*build)(PlayerView*);
    };
    const Case cases[] = {
        {"drawn",
         [](PlayerView* v) {
             // The stroke ends with this lambda while the grow goes on, so SetLegs() must be done
             // with the pointer when it returns.
             const engine::Points stroke = Stroke(4);
             v->SetLegs(&stroke);
         }},
        {"ready-made", [](PlayerView* v) { v->SetRamdomLeg(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerView* view = View(MakeRunner("Player1"));
        c.build(view);
        // From 0.3 to full size over 0.35 s: 0.1 more every 0.05 s.
        for (int step = 1; step <= 8; ++step) {
            // Step 7 reaches full size, and step 8 shows that the hub stays there.
            RunFrames(1, 0.05);
            EXPECT_NEAR(view->LegCenter->GetTransform().LocalScale().x,
                        std::min(1.f, 0.3f + 0.1f * float(step)), 1e-4)
                << "after " << step * 0.05 << " s";
        }
        // An exact comparison: the grow has to end on 1 itself, not on a rounded sum of steps.
        EXPECT_EQ(view->LegCenter->GetTransform().LocalScale(), Vec3(1.f));
        world_.Destroy(view->Owner());
        RunFrames(1);
    }
}

// The event carries the runner it concerns, and the other runner's view has to ignore it. Two
// runners are needed to see that.
TEST_F(PlayerViewTest, TheFinishShrinksOnlyThatRunnersLegs) {
    engine::SceneObject* p1 = MakeRunner("Player1");
    engine::SceneObject* p2 = MakeRunner("Player2", {0, 1.5f, 10});
    SendArgs(EventID::MatchEnd, p1);
    // Part of the way through the shrink, when the legs are smaller but still shown.
    RunSeconds(0.25);
    EXPECT_LT(View(p1)->LegCenter->GetTransform().LocalScale().x, 1.f);
    EXPECT_EQ(View(p2)->LegCenter->GetTransform().LocalScale().x, 1.f);
    RunSeconds(0.4);
    EXPECT_FALSE(View(p1)->LegCenter->ActiveSelf());
    // The hub is hidden and its scale is already back at 1, so switching it on again is enough to
    // show full-sized legs.
    EXPECT_EQ(View(p1)->LegCenter->GetTransform().LocalScale().x, 1.f);
    EXPECT_TRUE(View(p2)->LegCenter->ActiveSelf());

    SendArgs(EventID::PlayerWin, p1);
    EXPECT_TRUE(p1->FindChild("Wind")->ActiveSelf());
    EXPECT_FALSE(p2->FindChild("Wind")->ActiveSelf());
    // Undoes the finish: the legs return and the wind of the win goes off.
    SendArgs(EventID::LoadScene, false);
    EXPECT_TRUE(View(p1)->LegCenter->ActiveSelf());
    EXPECT_FALSE(p1->FindChild("Wind")->ActiveSelf());
}

TEST_F(PlayerViewTest, BoundsAreMeasuredInTheObjectsOwnFrame) {
    engine::SceneObject* model = world_.Instantiate("Deep");
    model->GetTransform().SetPosition({5, 2, 1});
    model->GetTransform().SetEulerAngles({0, 90, 0});
    model->GetTransform().SetLocalScale(Vec3(3.f));
    // The hidden foot must be left out. It reaches down to y -1.1, so counting it would move the
    // centre of the box to y -0.3.
    model->Child(1)->SetActive(false);
    const engine::Bounds box = MeshHelper::GetBounds(model);
    EXPECT_NEAR(box.Size().x, 1, 1e-4);
    // The skin's own depth. With the scale of 3 included it would be 6, and the turn by 90 degrees
    // would swap x and z.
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
    // Gives each configured skin a small template under its id, so the test can tell by name which
    // one is worn without the real models.
    for (const auto& skin : GameMgr::Instance()->GetSkinConfig().SkinList)
        world_.Resources().AddTemplate(skin.Id,
                                       {{"name", skin.Id}, {"children", {{{"name", skin.Id + "Model"}}}}});
    GameMgr* mgr = GameMgr::Instance();
    engine::SceneObject* human = mgr->CreatePlayer("Player1");
    ASSERT_NE(human, nullptr);
    // A newly created player does not move yet; its movement component starts switched off.
    EXPECT_FALSE(Move(human)->Enabled());

    mgr->ChangeCurSkin("fish");
    RunFrames(1);
    ASSERT_EQ(View(human)->Body->ChildCount(), 1u);
    EXPECT_EQ(View(human)->Body->Child(0)->Name(), "fish(Clone)");

    const auto& skins = mgr->GetSkinConfig().SkinList;
    // One press more than there are skins, to show the wrap: with n skins, the last press has i =
    // n and expects index 0 again. The first press also gives index 0, whatever skin is worn
    // before it.
    for (size_t i = 0; i < skins.size() + 1; ++i) {
        world_.Input().QueueKey(engine::Key::A, true);
        world_.Input().BeginFrame();
        RunFrames(1);
        // The key is released for a frame, so the next round is a new press and not a key held
        // down.
        world_.Input().QueueKey(engine::Key::A, false);
        world_.Input().BeginFrame();
        RunFrames(1);
        EXPECT_EQ(View(human)->Body->Child(0)->Name(), skins[i % skins.size()].Id + "(Clone)");
    }
    EXPECT_EQ(mgr->GetPlayerData().UseSkinName(), "fish");  // the cycle saves nothing
    // Trying on the skins does not add them to the player's own list either.
    EXPECT_EQ(mgr->GetPlayerData().SkinList().size(), 1u);
}

}  // namespace
}  // namespace game
