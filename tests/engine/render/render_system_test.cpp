// What a frame gathers from the scene, before any graphics API sees it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/render/batch2d.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

class GatherTest : public RenderFixture {
  protected:
    GatherTest() : system_(world_.Service<RenderSystem>()) { camera_ = Add<Camera>("Camera", {0, 0, -10}); }
    std::vector<ViewFrame> Views() { return system_.GatherViews(kWidth, kHeight); }

    RenderSystem& system_;
    Camera* camera_;
};

TEST_F(GatherTest, EachCameraDrawsOnlyItsLayersInDepthOrder) {
    MeshRenderer* track = Add<MeshRenderer>("Track");
    MeshRenderer* ui = Add<MeshRenderer>("Badge");
    ui->Owner()->SetLayer(5);
    Camera* overlay = Add<Camera>("UICamera", {0, 0, -10});
    overlay->depth = 1;
    overlay->cullingMask = 1 << 5;
    overlay->clearFlags = ClearFlags::Depth;
    camera_->depth = 0;
    camera_->cullingMask = ~(1 << 5);
    // Registered later but drawn first: depth decides.
    Camera* back = Add<Camera>("Back", {0, 0, -10});
    back->depth = -1;
    back->cullingMask = 0;

    const auto views = Views();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_TRUE(views[0].opaque.empty());
    ASSERT_EQ(views[1].opaque.size(), 1u);
    EXPECT_EQ(views[1].opaque[0].model, track->GetTransform().LocalToWorld());
    ASSERT_EQ(views[2].opaque.size(), 1u);
    EXPECT_EQ(views[2].opaque[0].model, ui->GetTransform().LocalToWorld());
    EXPECT_EQ(views[2].clear, ClearFlags::Depth);
}

TEST_F(GatherTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
    MeshRenderer* a = Add<MeshRenderer>("A");
    MeshRenderer* b = Add<MeshRenderer>("B");
    Add<MeshRenderer>("C");
    a->SetEnabled(false);
    b->Owner()->SetActive(false);
    EXPECT_EQ(Views()[0].opaque.size(), 1u);
    a->SetEnabled(true);
    EXPECT_EQ(Views()[0].opaque.size(), 2u);
}

TEST_F(GatherTest, ObjectsOutsideTheViewAreCulled) {
    Add<MeshRenderer>("Ahead", {0, 0, 0});
    Add<MeshRenderer>("Behind", {0, 0, -20});
    Add<MeshRenderer>("FarLeft", {-100, 0, 0});
    // Its centre is outside, but its edge reaches into the view.
    MeshRenderer* wide = Add<MeshRenderer>("WideLeft", {-12, 0, 0});
    wide->GetTransform().SetLocalScale({20, 1, 1});
    const auto views = Views();
    ASSERT_EQ(views[0].opaque.size(), 2u);
}

TEST_F(GatherTest, BlendedDrawsGoBackToFrontWithinTheirSortingOrder) {
    auto glass = [&](const char* name, float z, int order) {
        MeshRenderer* r = Add<MeshRenderer>(name, {0, 0, z});
        r->transparent = true;
        r->sortingOrder = order;
        return r;
    };
    glass("Near", 0, 0);
    glass("Far", 30, 0);
    glass("Middle", 10, 0);
    glass("OnTop", 40, 1);
    const auto views = Views();
    ASSERT_EQ(views[0].blended.size(), 4u);
    std::vector<float> zs;
    for (const DrawItem& d : views[0].blended)
        zs.push_back(d.model[3].z);
    EXPECT_EQ(zs, (std::vector<float>{30, 10, 0, 40}));
    EXPECT_TRUE(views[0].opaque.empty());
}

TEST_F(GatherTest, BlendedDrawsAtOneDistanceKeepTheOrderTheyWereGathered) {
    // Enough of them that a sort which does not keep ties would shuffle them; each told apart
    // by its colour.
    constexpr int kCount = 40;
    for (int i = 0; i < kCount; ++i) {
        MeshRenderer* r = Add<MeshRenderer>("Glass" + std::to_string(i), {0, 0, 5});
        r->transparent = true;
        r->sortingOrder = i % 2;
        r->color = Color(float(i) / kCount, 0, 0);
    }
    const auto views = Views();
    ASSERT_EQ(views[0].blended.size(), size_t(kCount));
    std::vector<int> order;
    for (const DrawItem& d : views[0].blended)
        order.push_back(int(std::lround(d.color.r * kCount)));
    std::vector<int> expected;
    for (int i = 0; i < kCount; i += 2)
        expected.push_back(i);
    for (int i = 1; i < kCount; i += 2)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
}

// Frames gathered into the same views, as the render step does, hold only their own draws:
// nothing left over from a frame that had more views, draws or vertices.
TEST_F(GatherTest, ViewsReusedFromFrameToFrameHoldOnlyThatFramesDraws) {
    Camera* second = Add<Camera>("Second", {0, 0, -10});
    second->depth = 1;
    second->clearFlags = ClearFlags::Depth;
    MeshRenderer* box = Add<MeshRenderer>("Box");
    MeshRenderer* glass = Add<MeshRenderer>("Glass", {0, 0, 3});
    glass->transparent = true;
    LineRenderer* line = Add<LineRenderer>("Stroke");
    line->SetPositions({{-1, 0, 0}, {0, 0, 0}, {1, 1, 0}});
    line->width = 0.5f;
    struct Frame {
        const char* name;
        bool second, box, glass, line;
        size_t linePoints;
    };
    const Frame frames[] = {
        {"everything", true, true, true, true, 3},
        {"one camera, fewer draws", false, false, true, true, 2},
        {"two cameras again, no blended draws", true, true, false, false, 3},
        {"a longer line than before", true, false, false, true, 5},
        {"nothing", false, false, false, false, 3},
    };
    std::vector<ViewFrame> reused;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        second->SetEnabled(f.second);
        box->SetEnabled(f.box);
        glass->SetEnabled(f.glass);
        line->SetEnabled(f.line);
        std::vector<Vec3> points;
        for (size_t i = 0; i < f.linePoints; ++i)
            points.push_back({float(i), float(i % 2), 0});
        line->SetPositions(points);
        const size_t count = system_.GatherViews(kWidth, kHeight, reused);
        const std::vector<ViewFrame> fresh = Views();
        ASSERT_EQ(count, fresh.size());
        ASSERT_GE(reused.size(), count);
        for (size_t v = 0; v < count; ++v) {
            EXPECT_EQ(reused[v].clear, fresh[v].clear) << v;
            ASSERT_EQ(reused[v].opaque.size(), fresh[v].opaque.size()) << v;
            ASSERT_EQ(reused[v].blended.size(), fresh[v].blended.size()) << v;
            for (size_t i = 0; i < fresh[v].blended.size(); ++i) {
                const auto& a = reused[v].blended[i].vertices;
                const auto& b = fresh[v].blended[i].vertices;
                ASSERT_EQ(a.size(), b.size()) << v << " " << i;
                for (size_t k = 0; k < a.size(); ++k)
                    EXPECT_EQ(a[k].position, b[k].position) << v << " " << i << " " << k;
            }
        }
    }
}

// A view of an object inside the UI stays as it was gathered while something still holds it,
// even when another object's view is gathered meanwhile.
TEST_F(GatherTest, AnObjectViewStillHeldIsNotOverwrittenByTheNextOne) {
    SceneObject* one = world_.CreateObject("One");
    Add<MeshRenderer>("Box", {}, one);
    SceneObject* two = world_.CreateObject("Two");
    Add<MeshRenderer>("A", {}, two);
    Add<MeshRenderer>("B", {1, 0, 0}, two)->transparent = true;
    const glm::mat3 at(1.f);
    const Rect2D all{0, 0, float(kWidth), float(kHeight)};
    std::shared_ptr<const ViewFrame> held = system_.GatherObjectView(*one, at, all, kWidth, kHeight);
    const std::shared_ptr<const ViewFrame> other = system_.GatherObjectView(*two, at, all, kWidth, kHeight);
    EXPECT_NE(held, other);
    EXPECT_EQ(held->opaque.size(), 1u);
    EXPECT_TRUE(held->blended.empty());
    EXPECT_EQ(other->opaque.size(), 1u);
    EXPECT_EQ(other->blended.size(), 1u);
    held.reset();
    const auto again = system_.GatherObjectView(*one, at, all, kWidth, kHeight);
    EXPECT_EQ(again->opaque.size(), 1u);
    EXPECT_TRUE(again->blended.empty());
    EXPECT_EQ(other->blended.size(), 1u);
}

TEST_F(GatherTest, LinesBecomeRibbonsOfTheirWidthFacingTheCamera) {
    LineRenderer* line = Add<LineRenderer>("Stroke");
    line->SetPositions({{-1, 0, 0}, {0, 0, 0}, {1, 1, 0}});
    line->width = 0.5f;
    const auto views = Views();
    ASSERT_EQ(views[0].blended.size(), 1u);
    const auto& v = views[0].blended[0].vertices;
    ASSERT_EQ(v.size(), 12u);  // two segments of two triangles
    // The first segment runs along X; seen from -Z its sides are half the width above and below.
    EXPECT_NEAR(std::abs(v[0].position.y - v[1].position.y), 0.5f, 1e-5f);
    for (const ColorVertex& c : v)
        EXPECT_NEAR(c.position.z, 0, 1e-5f);

    line->useWorldSpace = false;
    line->GetTransform().SetLocalPosition({0, 10, 0});
    EXPECT_NEAR(line->WorldBounds().min.y, 10 - 0.25f, 1e-5f);
    line->SetPositions({{0, 0, 0}});
    EXPECT_TRUE(Views()[0].blended.empty());
}

struct CoverCase {
    int pictureWidth, pictureHeight;
    glm::vec4 uv;
};

void PrintTo(const CoverCase& c, std::ostream* os) {
    *os << c.pictureWidth << "x" << c.pictureHeight;
}

class BackgroundCoverTest : public GatherTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(BackgroundCoverTest, BackgroundCoversTheViewWithoutStretching) {
    const CoverCase& c = GetParam();
    TempAssets assets;
    assets.AddPicture("cover_bg", c.pictureWidth, c.pictureHeight, Color(0, 1, 0));
    world_.Resources().AddRoot(assets.root);
    SpriteRenderer* bg = Add<SpriteRenderer>("Bg");
    bg->sprite = "cover_bg";
    bg->background = true;
    const auto views = Views();
    ASSERT_EQ(views[0].backgrounds.size(), 1u);
    const glm::vec4 uv = views[0].backgrounds[0].uvRect;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(uv[i], c.uv[i], 1e-4f) << i;
    EXPECT_TRUE(views[0].blended.empty());
}

// The view is 90 x 160 (9:16).
INSTANTIATE_TEST_SUITE_P(Shapes, BackgroundCoverTest,
                         ::testing::Values(CoverCase{9, 16, {0, 0, 1, 1}},
                                           // Twice as wide: half its width is shown.
                                           CoverCase{18, 16, {0.25f, 0, 0.75f, 1}},
                                           // Twice as tall: half its height is shown.
                                           CoverCase{9, 32, {0, 0.25f, 1, 0.75f}}));

TEST_F(GatherTest, LightingComesFromTheFirstLightOrTheHouseDefaults) {
    const Lighting defaults = Views()[0].lighting;
    EXPECT_GT(defaults.toLight.y, 0.5f);  // from above
    EXPECT_LT(defaults.toLight.x, 0);     // from the left
    EXPECT_TRUE(defaults.fog);
    Light* light = Add<Light>("Sun");
    light->GetTransform().SetEulerAngles({90, 0, 0});  // shining straight down
    light->color = Color(1, 0, 0);
    Environment* env = Add<Environment>("Env");
    env->fog = false;
    const Lighting l = Views()[0].lighting;
    EXPECT_NEAR(l.toLight.y, 1, 1e-5f);
    EXPECT_EQ(l.lightColor, Color(1, 0, 0));
    EXPECT_FALSE(l.fog);
}

TEST_F(GatherTest, MissingPicturesAreReportedOnceAndDrawNothing) {
    SpriteRenderer* s = Add<SpriteRenderer>("Sprite");
    s->sprite = "no_such_picture";
    Views();
    Views();
    int errors = 0;
    for (const auto& m : log_.messages)
        if (m.kind == LogKind::Error && m.text.find("no_such_picture") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Views()[0].blended.empty());
}

// The camera looks along +Z from z = -10 with a 60 degree field over 160 pixels: a sphere of
// diameter d at distance z spans about d * 1.73 / z * 80 pixels.
TEST_F(GatherTest, SpheresAndCapsulesGetTheDetailOfTheirSizeOnScreen) {
    const struct {
        const char* mesh;
        float z, diameter;
        std::shared_ptr<const Mesh> expected;
    } cases[] = {
        {"Sphere", 0, 1, Mesh::SphereFor(14)},    // far and small
        {"Sphere", 0, 8, Mesh::SphereFor(111)},   // as large but far
        {"Sphere", -5, 8, Mesh::Sphere()},        // near and large
        {"Sphere", -9.5f, 1, Mesh::Sphere()},     // small but at the lens
        {"Capsule", 0, 1, Mesh::CapsuleFor(14)},  // capsules likewise
        {"Capsule", -5, 8, Mesh::Capsule()},
    };
    for (const auto& c : cases) {
        MeshRenderer* ball = Add<MeshRenderer>("Ball", {0, 0, c.z});
        ball->mesh = c.mesh;
        ball->GetTransform().SetLocalScale(Vec3(c.diameter));
        const auto views = Views();
        ASSERT_EQ(views[0].opaque.size(), 1u);
        EXPECT_EQ(views[0].opaque[0].mesh, c.expected)
            << c.mesh << " of diameter " << c.diameter << " at z " << c.z;
        ball->Owner()->SetActive(false);
    }
}

}  // namespace
}  // namespace engine::testing
