#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    // A NaN in either point makes this comparison false, so it is reported as a failure.
    if (glm::distance(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}
::testing::AssertionResult SameRotation(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot is dropped. For unit quaternions the
    // dot is the cosine of half the angle between them; 1 - 1e-5 lets rotations up to about half a
    // degree apart pass.
    return ::testing::AssertionResult(std::abs(glm::dot(a, b)) > 1 - 1e-5f)
           << "rotations differ by dot " << glm::dot(a, b);
}

class TransformTest : public testing::WorldTest {
  protected:
    // A parent moved, turned a quarter about +Y and scaled by two.
    SceneObject* MakeParent() {
        SceneObject* p = world.CreateObject("Parent");
        // With no parent, these local values are also the world pose. A child's point is scaled,
        // then turned, then moved: (0,0,1) becomes (0,0,2), (2,0,0) and at last (12,0,0).
        p->GetTransform().SetLocalPosition({10, 0, 0});
        p->GetTransform().SetLocalEulerAngles({0, 90, 0});
        p->GetTransform().SetLocalScale(Vec3(2));
        return p;
    }
};

TEST_F(TransformTest, ParentingKeepsTheWorldPoseByDefault) {
    SceneObject* parent = MakeParent();
    SceneObject* child = world.CreateObject("Child");
    Transform& t = child->GetTransform();
    t.SetPosition({1, 2, 3});
    t.SetEulerAngles({0, 45, 0});
    const Quat worldRot = t.Rotation();

    // Keeping the world pose means solving new local values against the parent: a yaw of 45 - 90 =
    // -45 is read back as 315, and a world scale of 1 under a parent of 2 becomes 0.5.
    child->SetParent(parent);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(world.ActiveScene().RootCount(), 1u);
    EXPECT_TRUE(Near(t.Position(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(t.Rotation(), worldRot));
    EXPECT_TRUE(Near(t.LossyScale(), Vec3(1)));
    // (1,2,3) - (10,0,0) = (-9,2,3), turned back a quarter about Y and halved.
    EXPECT_TRUE(Near(t.LocalPosition(), {-1.5f, 1, -4.5f}));
    EXPECT_TRUE(Near(t.LocalEulerAngles(), {0, 315, 0}, 1e-3f));
    EXPECT_TRUE(Near(t.LocalScale(), Vec3(0.5f)));

    child->SetParent(nullptr);
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_EQ(child->GetScene(), &world.ActiveScene());
    EXPECT_EQ(world.ActiveScene().RootCount(), 2u);
    EXPECT_TRUE(Near(t.Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(t.LocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(t.LocalRotation(), worldRot));
    EXPECT_TRUE(Near(t.LocalScale(), Vec3(1)));
}

TEST_F(TransformTest, ParentingWithoutKeepingTheWorldPoseKeepsTheLocalValues) {
    SceneObject* parent = MakeParent();
    SceneObject* child = world.CreateObject("Child");
    Transform& t = child->GetTransform();
    t.SetLocalPosition({0, 0, 1});
    t.SetLocalScale(Vec3(3));
    // Passing false leaves the local values alone and lets the world pose jump. The child's own
    // scale of 3 does not stretch its own offset, so it sits 2 units from the parent and not 6.
    child->SetParent(parent, false);
    EXPECT_TRUE(Near(t.LocalPosition(), {0, 0, 1}));
    EXPECT_TRUE(Near(t.Position(), {12, 0, 0}));  // the parent's forward is +X, two units a unit
    EXPECT_TRUE(Near(t.LossyScale(), Vec3(6)));
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
}

TEST_F(TransformTest, ParentingThatWouldMakeACycleIsRefused) {
    SceneObject* a = world.CreateObject("A");
    SceneObject* b = world.CreateObject("B", a);
    SceneObject* c = world.CreateObject("C", b);
    // C is already below A, so accepting this would close a loop, and a walk up the parents like
    // the one in FreshLocalToWorld would never end. The next call covers an object as its own
    // parent.
    a->SetParent(c);
    a->SetParent(a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(c->Parent(), b);
    EXPECT_EQ(a->Path(), "/A");
    EXPECT_EQ(c->Path(), "/A/B/C");
}

TEST_F(TransformTest, WorldAndLocalRoundTripUnderRotatedScaledParents) {
    SceneObject* grand = world.CreateObject("Grand");
    grand->GetTransform().SetLocalPosition({-3, 1, 2});
    grand->GetTransform().SetLocalEulerAngles({20, 30, 40});
    grand->GetTransform().SetLocalScale({1, 2, 3});
    SceneObject* parent = world.CreateObject("Parent", grand);
    parent->GetTransform().SetLocalPosition({1, 1, 1});
    parent->GetTransform().SetLocalEulerAngles({0, -70, 10});
    parent->GetTransform().SetLocalScale(Vec3(0.5f));
    SceneObject* child = world.CreateObject("Child", parent);
    Transform& t = child->GetTransform();

    for (const Vec3& p : {Vec3(0), Vec3(5, -2, 7), Vec3(-100, 40, 0.5f)}) {
        t.SetPosition(p);
        EXPECT_TRUE(Near(t.Position(), p, 1e-3f));
        // Carrying the stored local position through the parent must land on p, which shows that
        // SetPosition solved it in the space of the direct parent, with the grandparent's uneven
        // scale included.
        EXPECT_TRUE(Near(parent->GetTransform().TransformPoint(t.LocalPosition()), p, 1e-3f));
        EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(p)), p, 1e-3f));
    }
    for (const Vec3& e : {Vec3(0), Vec3(10, 80, -30), Vec3(170, 5, 60)}) {
        const Quat q = EulerToQuat(e);
        t.SetRotation(q);
        EXPECT_TRUE(SameRotation(t.Rotation(), q));
        const Vec3 d(0.3f, -0.4f, 0.5f);
        EXPECT_TRUE(Near(t.InverseTransformDirection(t.TransformDirection(d)), d));
        EXPECT_TRUE(Near(t.TransformDirection({0, 0, 1}), t.Forward()));
    }
    // World values follow an ancestor that moves later.
    t.SetPosition({1, 2, 3});
    // The grandparent is a root, so a world move of 10 up carries everything below it by the same
    // 10, whatever turns and scales lie between.
    grand->GetTransform().Translate({0, 10, 0}, Space::World);
    EXPECT_TRUE(Near(t.Position(), {1, 12, 3}, 1e-3f));
    EXPECT_TRUE(Near(Vec3(t.LocalToWorld()[3]), t.Position(), 1e-3f));
}

TEST_F(TransformTest, TranslateRotateAndLookAtInSelfAndWorldSpace) {
    SceneObject* o = world.CreateObject("O");
    Transform& t = o->GetTransform();
    t.SetEulerAngles({0, 90, 0});
    t.Translate({0, 0, 2});  // along its own forward, +X
    EXPECT_TRUE(Near(t.Position(), {2, 0, 0}));
    t.Translate({0, 0, 2}, Space::World);
    EXPECT_TRUE(Near(t.Position(), {2, 0, 2}));
    EXPECT_TRUE(Near(t.Right(), {0, 0, -1}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));

    t.Rotate({90, 0, 0});  // pitch about its own right axis
    EXPECT_TRUE(Near(t.Forward(), {0, -1, 0}));
    // Reset first, because Rotate builds on the current rotation. A turn about the axis that
    // forward lies on leaves forward alone and carries up from +Y to +Z.
    t.SetEulerAngles({0, 90, 0});
    t.Rotate({90, 0, 0}, Space::World);  // pitch about the world +X, which is its forward
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Up(), {0, 0, 1}));
    t.Rotate({0, 1, 0}, 90, Space::World);
    EXPECT_TRUE(Near(t.Forward(), {0, 0, -1}));

    // From (2,0,2) this target is straight overhead, so the view direction is parallel to the up
    // axis and their cross product is zero. A valid rotation must still come out; Up is not
    // compared, since the direction alone does not settle it.
    t.LookAt({2, 5, 2});
    EXPECT_TRUE(Near(t.Forward(), {0, 1, 0}));
    t.LookAt({12, 0, 2});
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));
}

TEST_F(TransformTest, EveryLocalChangeBumpsTheVersion) {
    Transform& t = world.CreateObject("O")->GetTransform();
    // The version is read again after each change so that each check needs its own bump.
    // SetRotation takes a world value but is stored as a local one, so it counts too.
    uint64_t v = t.Version();
    t.SetLocalPosition({1, 0, 0});
    EXPECT_GT(t.Version(), v);
    v = t.Version();
    t.SetRotation(EulerToQuat({0, 10, 0}));
    EXPECT_GT(t.Version(), v);
    v = t.Version();
    t.SetLocalScale(Vec3(2));
    EXPECT_GT(t.Version(), v);
    v = t.Version();
    (void)t.Position();
    EXPECT_EQ(t.Version(), v);
}

// World values worked out from the local ones alone, as if nothing were cached.
Mat4 FreshLocalToWorld(const SceneObject* o) {
    Mat4 m(1.f);
    // Climbs from the object to its root and puts each ancestor on the left, so a point meets the
    // object's own matrix first and the root's last. Null gives the identity.
    for (; o; o = o->Parent())
        m = o->GetTransform().LocalMatrix() * m;
    return m;
}

struct CacheCase {
    const char* name;
    // Changes something above, or the place of, a child whose world values were just read.
    std::function<void(SceneObject* grandparent, SceneObject* parent, SceneObject* child, SceneObject* other)>
        change;
};

class TransformCacheTest : public TransformTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(TransformCacheTest, WorldValuesReadEarlierFollowTheChange) {
    SceneObject* grandparent = MakeParent();
    SceneObject* parent = world.CreateObject("P", grandparent);
    parent->GetTransform().SetLocalPosition({0, 3, 0});
    SceneObject* child = world.CreateObject("C", parent);
    child->GetTransform().SetLocalPosition({1, 0, 0});
    SceneObject* other = world.CreateObject("Other");
    other->GetTransform().SetLocalPosition({0, 0, -7});
    other->GetTransform().SetLocalEulerAngles({30, 0, 0});
    // The child starts at world (10,6,-2): its (1,3,0) in the grandparent's space is doubled to
    // (2,6,0), turned to (0,6,-2) and moved by (10,0,0).
    Transform& t = child->GetTransform();
    (void)t.Position();
    (void)t.InverseTransformPoint(Vec3(0.f));
    // The two reads above make the child work out its world pose and its inverse. Without them
    // there would be no earlier values to go stale, and the checks below would prove little.
    const uint64_t before = t.WorldVersion();

    GetParam().change(grandparent, parent, child, other);

    EXPECT_GT(t.WorldVersion(), before);
    const Mat4 fresh = FreshLocalToWorld(child);
    EXPECT_TRUE(Near(t.Position(), Vec3(fresh[3])));
    EXPECT_TRUE(Near(t.TransformPoint({0, 0, 1}), Vec3(fresh * glm::vec4(0, 0, 1, 1))));
    EXPECT_TRUE(Near(t.InverseTransformPoint(Vec3(fresh[3])), Vec3(0.f)));
    // Each column's length is the scale along that axis, so the third is normalised to get a
    // direction. This works because no case puts an uneven scale above a turned object, which
    // would skew the columns.
    EXPECT_TRUE(Near(t.Forward(), glm::normalize(Vec3(fresh[2]))));
    EXPECT_TRUE(Near(t.LossyScale(), Vec3(glm::length(Vec3(fresh[0])), glm::length(Vec3(fresh[1])),
                                          glm::length(Vec3(fresh[2])))));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TransformCacheTest,
    ::testing::Values(CacheCase{"GrandparentMoved",
                                [](SceneObject* g, SceneObject*, SceneObject*, SceneObject*) {
                                    g->GetTransform().SetLocalPosition({-4, 1, 2});
                                }},
                      CacheCase{"GrandparentTurned",
                                [](SceneObject* g, SceneObject*, SceneObject*, SceneObject*) {
                                    g->GetTransform().Rotate({0, 0, 1}, 45, Space::World);
                                }},
                      CacheCase{"GrandparentScaled",
                                [](SceneObject* g, SceneObject*, SceneObject*, SceneObject*) {
                                    g->GetTransform().SetLocalScale({1, 3, 0.5f});
                                }},
                      // Marking stops at a node that is dirty already; the one below must still be seen.
                      CacheCase{"ParentThenGrandparentMoved",
                                [](SceneObject* g, SceneObject* p, SceneObject*, SceneObject*) {
                                    p->GetTransform().SetLocalPosition({0, 5, 0});
                                    g->GetTransform().SetLocalPosition({1, 1, 1});
                                }},
                      CacheCase{"ParentMovedUnderAnotherKeepingItsLocalPose",
                                [](SceneObject*, SceneObject* p, SceneObject*, SceneObject* o) {
                                    p->SetParent(o, false);
                                }},
                      CacheCase{"ChildMovedToTheRootKeepingItsLocalPose",
                                [](SceneObject*, SceneObject*, SceneObject* c, SceneObject*) {
                                    c->SetParent(nullptr, false);
                                }},
                      // A slid child's refresh keeps its world turn and scale: anything else that
                      // changes after the slide must still reach them.
                      CacheCase{"ChildSlidThenGrandparentTurned",
                                [](SceneObject* g, SceneObject*, SceneObject* c, SceneObject*) {
                                    c->GetTransform().SetLocalPosition({2, 0, 0});
                                    g->GetTransform().Rotate({0, 0, 1}, 45, Space::World);
                                }},
                      CacheCase{"ChildSlidThenParentScaled",
                                [](SceneObject*, SceneObject* p, SceneObject* c, SceneObject*) {
                                    c->GetTransform().SetLocalPosition({2, 0, 0});
                                    p->GetTransform().SetLocalScale({2, 1, 3});
                                }},
                      CacheCase{"ChildSlidThenTurnedAndSlidAgain",
                                [](SceneObject*, SceneObject*, SceneObject* c, SceneObject*) {
                                    c->GetTransform().SetLocalPosition({2, 0, 0});
                                    c->GetTransform().SetLocalEulerAngles({0, 60, 0});
                                    c->GetTransform().SetLocalPosition({3, 0, 0});
                                }},
                      CacheCase{"ChildSlidThenMovedUnderAnother",
                                [](SceneObject*, SceneObject*, SceneObject* c, SceneObject* o) {
                                    c->GetTransform().SetLocalPosition({2, 0, 0});
                                    c->SetParent(o, false);
                                }},
                      CacheCase{"GrandparentTurnedThenChildSlid",
                                [](SceneObject* g, SceneObject*, SceneObject* c, SceneObject*) {
                                    g->GetTransform().Rotate({0, 0, 1}, 45, Space::World);
                                    c->GetTransform().SetLocalPosition({2, 0, 0});
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, TheWorldVersionHoldsWhileNothingAboveChanges) {
    SceneObject* parent = MakeParent();
    SceneObject* child = world.CreateObject("C", parent);
    SceneObject* sibling = world.CreateObject("S", parent);
    Transform& t = child->GetTransform();
    const uint64_t v = t.WorldVersion();
    (void)t.Position();
    (void)parent->GetTransform().WorldToLocal();
    // A sibling shares the parent but is not above the child, so its move must leave the child's
    // version alone, as must the two reads before it.
    sibling->GetTransform().SetLocalPosition({0, 9, 0});
    EXPECT_EQ(t.WorldVersion(), v);
    // A version read without the pose still sees the next change, and the one after it.
    parent->GetTransform().SetLocalPosition({1, 2, 3});
    const uint64_t moved = t.WorldVersion();
    EXPECT_GT(moved, v);
    parent->GetTransform().SetLocalPosition({3, 2, 1});
    EXPECT_GT(t.WorldVersion(), moved);
}

// Turning about an axis of unit length takes a shorter way; it must land on the same bits as
// the rotation made from the axis and angle, or coins spun every frame would drift apart.
TEST_F(TransformTest, TurningAboutAnAxisGivesExactlyTheRotationOfThatAxisAndAngle) {
    const Vec3 axes[] = {{0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0.6f, 0.8f, 0}, {0, 2, 0}, {1, 1, 1}};
    for (const Vec3& axis : axes) {
        Transform& t = world.CreateObject("Spun")->GetTransform();
        t.SetLocalEulerAngles({10, 20, 30});
        Quat expected = t.LocalRotation();
        for (float degrees : {3.7f, -250.f * 0.02f, 90.f}) {
            t.Rotate(axis, degrees);
            // Multiplying on the right turns in the object's own space, which is Rotate's default.
            // Both sides build up over the three turns, so a small difference in one would carry
            // into the next.
            expected = glm::normalize(expected * AngleAxis(degrees, axis));
            const Quat q = t.LocalRotation();
            // Compared with == and with signs, unlike SameRotation: even -q, the same rotation,
            // would fail.
            EXPECT_TRUE(q.w == expected.w && q.x == expected.x && q.y == expected.y && q.z == expected.z)
                << "axis (" << axis.x << ", " << axis.y << ", " << axis.z << "), " << degrees << " degrees";
        }
    }
}

// A pose is kept apart from the matrix, which is built only when asked for. Whatever of the two
// was read along a chain, a later move above must reach both, move after move.
TEST_F(TransformTest, PosesAndMatricesReadApartFollowEachLaterMoveAbove) {
    struct Read {
        const char* name;
        std::function<void(const Transform&)> read;
    };
    const Read reads[] = {
        {"nothing", [](const Transform&) {}},
        {"the pose", [](const Transform& t) { (void)t.Position(); }},
        {"the matrix", [](const Transform& t) { (void)t.LocalToWorld(); }},
        {"the inverse", [](const Transform& t) { (void)t.WorldToLocal(); }},
        {"the position alone", [](const Transform& t) { (void)t.PeekPosition(); }},
    };
    for (const Read& middle : reads) {
        for (const Read& leaf : reads) {
            SceneObject* top = MakeParent();
            SceneObject* mid = world.CreateObject("Mid", top);
            mid->GetTransform().SetLocalPosition({0, 3, 0});
            mid->GetTransform().SetLocalEulerAngles({0, 0, 30});
            SceneObject* bottom = world.CreateObject("Leaf", mid);
            bottom->GetTransform().SetLocalPosition({1, 0, 2});
            const Transform& t = bottom->GetTransform();
            for (float x : {-4.f, 6.f, 1.f}) {
                middle.read(mid->GetTransform());
                leaf.read(t);
                top->GetTransform().SetLocalPosition({x, 1, 0});
                top->GetTransform().Rotate({0, 1, 0}, 20);
                const Mat4 fresh = FreshLocalToWorld(bottom);
                const std::string what = std::string(middle.name) + " above, " + leaf.name +
                                         " at the leaf, x " + std::to_string(x);
                EXPECT_TRUE(Near(t.PeekPosition(), Vec3(fresh[3]))) << what;
                EXPECT_TRUE(Near(t.Position(), Vec3(fresh[3]))) << what;
                EXPECT_TRUE(Near(t.TransformPoint({0, 0, 1}), Vec3(fresh * glm::vec4(0, 0, 1, 1)))) << what;
                EXPECT_TRUE(Near(t.Forward(), glm::normalize(Vec3(fresh[2])))) << what;
                EXPECT_TRUE(Near(mid->GetTransform().Position(), Vec3(FreshLocalToWorld(mid)[3]))) << what;
            }
            world.Destroy(top);
        }
    }
}

// A peeked turn skips placing a slid transform again; after any mix of slides of its own,
// turns of its own and moves above, it must be the turn a full read gives, to the last bit.
TEST_F(TransformTest, APeekedTurnIsTheTurnReadAfreshAfterSlidesTurnsAndMovesAbove) {
    struct Step {
        const char* name;
        std::function<void(Transform& top, Transform& leaf, float x)> make;
    };
    const Step steps[] = {
        {"a slide",
         [](Transform&, Transform& leaf, float x) {
             leaf.SetLocalPosition({x, 0, 2});
         }},
        {"two slides",
         [](Transform&, Transform& leaf, float x) {
             leaf.SetLocalPosition({x, 0, 2});
             leaf.SetLocalPosition({0, x, 2});
         }},
        {"a turn",
         [](Transform&, Transform& leaf, float x) {
             leaf.Rotate({1, 0, 0}, x * 7);
         }},
        {"a slide after a turn",
         [](Transform&, Transform& leaf, float x) {
             leaf.Rotate({0, 0, 1}, x * 3);
             leaf.SetLocalPosition({x, 1, 0});
         }},
        {"a turn above, then a slide",
         [](Transform& top, Transform& leaf, float x) {
             top.Rotate({0, 1, 0}, x * 11);
             leaf.SetLocalPosition({1, x, 0});
         }},
        {"a move above",
         [](Transform& top, Transform&, float x) {
             top.SetLocalPosition({x, 2, 0});
         }},
    };
    for (const Step& step : steps) {
        SceneObject* top = MakeParent();
        Transform& leaf = world.CreateObject("Leaf", top)->GetTransform();
        leaf.SetLocalEulerAngles({10, 20, 30});
        for (float x : {-4.f, 6.f, 1.5f}) {
            (void)leaf.Position();  // refreshed, then changed, as a frame of physics would leave it
            step.make(top->GetTransform(), leaf, x);
            const Quat peeked = leaf.PeekRotation();
            const Quat read = leaf.Rotation();
            EXPECT_TRUE(peeked.w == read.w && peeked.x == read.x && peeked.y == read.y && peeked.z == read.z)
                << step.name << ", x " << x;
        }
        world.Destroy(top);
    }
}

// Reading only the version, on a chain whose poses nobody has computed, must still hear of
// each later change, however far above it is made.
TEST_F(TransformTest, AVersionReadAloneHearsOfEachLaterChangeAtAnyHeight) {
    for (size_t height = 1; height <= 3; ++height) {
        std::vector<SceneObject*> chain = {world.CreateObject("Top")};
        for (size_t i = 0; i < 3; ++i)
            chain.push_back(world.CreateObject("Below", chain.back()));
        const Transform& leaf = chain.back()->GetTransform();
        // The chain has four objects, so height 1 picks index 2, the leaf's parent, and height 3
        // picks index 0, the top.
        Transform& mover = chain[chain.size() - 1 - height]->GetTransform();
        uint64_t seen = leaf.WorldVersion();
        // The second move is the telling one: if reading the version did not make the leaf ready
        // to be marked again, the first change would be seen and this one lost.
        for (float x : {1.f, 2.f}) {
            mover.SetLocalPosition({x, 0, 0});
            EXPECT_GT(leaf.WorldVersion(), seen) << "moved " << height << " above, to x " << x;
            seen = leaf.WorldVersion();
        }
        EXPECT_FLOAT_EQ(leaf.Position().x, 2.f);
    }
}

}  // namespace
}  // namespace engine
