// A model whose parts draw as one: what it gathers must be what its parts would have drawn on
// their own, whatever changed since it last put them together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/render/batch2d.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_batch.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

// One drawn triangle as it lands in the world: corners, the way it faces for the light (zero
// when unlit), its colour and picture.
struct Triangle {
    Vec3 corners[3];
    Vec3 normal;
    uint32_t color;
    const Picture* texture;
};

Color Unpack(uint32_t rgba) {
    return Color(float(rgba & 0xFF) / 255.f, float((rgba >> 8) & 0xFF) / 255.f,
                 float((rgba >> 16) & 0xFF) / 255.f, float(rgba >> 24) / 255.f);
}

std::vector<Triangle> Triangles(const std::vector<DrawItem>& items) {
    std::vector<Triangle> out;
    for (const DrawItem& item : items) {
        const Mesh& mesh = *item.mesh;
        const glm::mat3 normals = glm::inverseTranspose(glm::mat3(item.model));
        const auto& indices = mesh.Indices();
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            Triangle t{};
            const uint32_t first = indices[i];
            const Color tint = mesh.Colors().empty() ? Color() : Unpack(mesh.Colors()[first]);
            t.color = Color(item.color.r * tint.r, item.color.g * tint.g, item.color.b * tint.b,
                            item.color.a * tint.a)
                          .PackRgba8();
            const Vec3 n = mesh.Vertices()[first].normal;
            t.normal = item.lit && glm::dot(n, n) > 0 ? glm::normalize(normals * n) : Vec3(0.f);
            t.texture = item.texture.get();
            for (int k = 0; k < 3; ++k)
                t.corners[k] =
                    Vec3(item.model * glm::vec4(mesh.Vertices()[indices[i + size_t(k)]].position, 1.f));
            out.push_back(t);
        }
    }
    return out;
}

bool Same(const Triangle& a, const Triangle& b) {
    auto near = [](const Vec3& x, const Vec3& y) { return glm::length(x - y) < 1e-3f; };
    return a.color == b.color && a.texture == b.texture && near(a.normal, b.normal) &&
           near(a.corners[0], b.corners[0]) && near(a.corners[1], b.corners[1]) &&
           near(a.corners[2], b.corners[2]);
}

// Whether both lists hold the same triangles, in whatever order; the first one missing if not.
::testing::AssertionResult SameTriangles(std::vector<Triangle> drawn, const std::vector<Triangle>& expected) {
    if (drawn.size() != expected.size())
        return ::testing::AssertionFailure()
               << drawn.size() << " triangles drawn, " << expected.size() << " expected";
    for (size_t i = 0; i < expected.size(); ++i) {
        bool found = false;
        for (size_t j = 0; j < drawn.size() && !found; ++j)
            if (Same(drawn[j], expected[i])) {
                drawn.erase(drawn.begin() + long(j));
                found = true;
            }
        if (!found) {
            const Triangle& t = expected[i];
            return ::testing::AssertionFailure()
                   << "no triangle at (" << t.corners[0].x << ", " << t.corners[0].y << ", " << t.corners[0].z
                   << ") of colour " << std::hex << t.color;
        }
    }
    return ::testing::AssertionSuccess();
}

// A small model of the shape the skins have: a head, a face turned and moved with eyes on it, a
// blended part, a part on another layer and a textured one.
class MeshBatchTest : public RenderFixture {
  protected:
    MeshBatchTest() : system_(world_.Service<RenderSystem>()) {
        Add<Camera>("Camera", {0, 0, -10});
        model_ = world_.CreateObject("Model");
        model_->GetTransform().SetLocalPosition({1, 0.5f, 2});
        model_->GetTransform().SetLocalEulerAngles({0, 30, 0});
        model_->GetTransform().SetLocalScale(Vec3(1.5f));
        batch_ = model_->AddComponent<MeshBatch>();
        head_ = Part("Head", model_, "Box", Color(0.8f, 0.2f, 0.2f));
        head_->GetTransform().SetLocalScale({1, 0.8f, 1.2f});
        face_ = world_.CreateObject("Face", model_);
        face_->GetTransform().SetLocalPosition({0, 0.3f, -0.5f});
        face_->GetTransform().SetLocalEulerAngles({0, 0, 20});
        eye_ = Part("Eye", face_, "Sphere", Color(1, 1, 1));
        eye_->lit = false;
        eye_->GetTransform().SetLocalPosition({-0.3f, 0, 0});
        eye_->GetTransform().SetLocalScale(Vec3(0.3f));
        Part("Pupil", eye_->Owner(), "Sphere", Color(0.1f, 0.1f, 0.2f))
            ->GetTransform()
            .SetLocalScale(Vec3(0.5f));
        ear_ = Part("Ear", face_, "Capsule", Color(0.6f, 0.4f, 0.3f));
        ear_->GetTransform().SetLocalPosition({0.3f, 0.4f, 0});
        Part("Glass", model_, "Box", Color(0, 0, 1, 0.5f))->transparent = true;
        Part("Badge", model_, "Box", Color(0, 1, 0))->Owner()->SetLayer(3);
        assets_.AddPicture("stripes", 4, 4, Color(1, 1, 1));
        world_.Resources().AddRoot(assets_.root);
        Part("Band", model_, "Cylinder", Color(0.9f, 0.9f, 0.3f))->texture = "stripes";
        outsider_ = Part("Outsider", nullptr, "Box", Color(0.3f, 0.8f, 0.3f));
        outsider_->GetTransform().SetLocalPosition({-2, 0, 0});
    }
    MeshRenderer* Part(const std::string& name, SceneObject* parent, const char* mesh, Color color) {
        MeshRenderer* r = Add<MeshRenderer>(name, Vec3(0.f), parent);
        r->mesh = mesh;
        r->color = color;
        return r;
    }
    ViewFrame Gather() { return system_.GatherViews(kWidth, kHeight).at(0); }
    // The same scene with the batch off: every part draws on its own.
    ViewFrame GatherUnbatched() {
        batch_->SetEnabled(false);
        ViewFrame view = Gather();
        batch_->SetEnabled(true);
        return view;
    }

    RenderSystem& system_;
    TempAssets assets_;
    SceneObject* model_ = nullptr;
    SceneObject* face_ = nullptr;
    MeshBatch* batch_ = nullptr;
    MeshRenderer* head_ = nullptr;
    MeshRenderer* eye_ = nullptr;
    MeshRenderer* ear_ = nullptr;
    MeshRenderer* outsider_ = nullptr;
};

TEST_F(MeshBatchTest, OpaquePartsSharingAPictureBecomeOneDrawThatFollowsTheModel) {
    const ViewFrame alone = GatherUnbatched();
    const ViewFrame batched = Gather();
    // Head, eye, pupil and ear as one; the band (its picture), the badge (its layer) and the
    // outsider apart; the glass still blended.
    ASSERT_EQ(alone.opaque.size(), 7u);
    ASSERT_EQ(batched.opaque.size(), 4u);
    EXPECT_EQ(batched.blended.size(), 1u);
    EXPECT_EQ(batched.opaque[0].model, model_->GetTransform().LocalToWorld());
    EXPECT_EQ(batched.opaque[0].mesh->Colors().size(), batched.opaque[0].mesh->Vertices().size());
    EXPECT_TRUE(SameTriangles(Triangles(batched.opaque), Triangles(alone.opaque)));
    EXPECT_EQ(batch_->Builds(), 1);
}

TEST_F(MeshBatchTest, AModelInsideTheUiDrawsItsPartsAsOne) {
    const glm::mat3 at(1.f);
    const Rect2D all{0, 0, float(kWidth), float(kHeight)};
    // The badge's layer does not matter inside the UI, but it still draws apart.
    const auto batched = system_.GatherObjectView(*model_, at, all, kWidth, kHeight);
    EXPECT_EQ(batched->opaque.size(), 3u);
    batch_->SetEnabled(false);
    const auto alone = system_.GatherObjectView(*model_, at, all, kWidth, kHeight);
    EXPECT_EQ(alone->opaque.size(), 6u);
    EXPECT_TRUE(SameTriangles(Triangles(batched->opaque), Triangles(alone->opaque)));
}

TEST_F(MeshBatchTest, AModelBatchedInsideAnotherDrawsItsOwnParts) {
    SceneObject* hat = world_.CreateObject("Hat", face_);
    hat->GetTransform().SetLocalPosition({0, 0.8f, 0});
    MeshBatch* inner = hat->AddComponent<MeshBatch>();
    Part("Crown", hat, "Box", Color(1, 0.8f, 0))->GetTransform().SetLocalScale({0.6f, 0.2f, 0.6f});
    Part("Jewel", hat, "Sphere", Color(1, 0, 0))->GetTransform().SetLocalPosition({0, 0.2f, -0.3f});
    const ViewFrame alone = GatherUnbatched();
    const ViewFrame batched = Gather();
    EXPECT_EQ(batched.opaque.size(), 5u);
    EXPECT_EQ(inner->Builds(), 1);  // the outer batch coming and going changes nothing inside
    EXPECT_TRUE(SameTriangles(Triangles(batched.opaque), Triangles(alone.opaque)));
}

// Two cameras, one close: each sees the round parts in its own detail, frame after frame, without
// the batch being put together again for each view of each frame.
TEST_F(MeshBatchTest, CamerasSeeingTheModelAtDifferentSizesEachKeepTheirOwnBuild) {
    Camera* close = Add<Camera>("Close", {1, 0.5f, -1});
    close->depth = 1;
    Gather();
    const int builds = batch_->Builds();
    EXPECT_EQ(builds, 2);
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<ViewFrame> batched = system_.GatherViews(kWidth, kHeight);
        batch_->SetEnabled(false);
        const std::vector<ViewFrame> alone = system_.GatherViews(kWidth, kHeight);
        batch_->SetEnabled(true);
        ASSERT_EQ(batched.size(), 2u);
        for (size_t v = 0; v < 2; ++v)
            EXPECT_TRUE(SameTriangles(Triangles(batched[v].opaque), Triangles(alone[v].opaque))) << v;
    }
    EXPECT_EQ(batch_->Builds(), builds);
}

// After each change the batch must draw what the parts would: a part moved or recoloured after
// batching shows in the next frame.
TEST_F(MeshBatchTest, EveryChangeOfThePartsShowsInTheNextFrame) {
    const struct {
        const char* name;
        std::function<void()> change;
        bool keepsBuild;  // nothing to put together again
    } changes[] = {
        {"nothing", [] {}, true},
        {"the model moves, turns and grows",
         [&] {
             model_->GetTransform().SetLocalPosition({-1, 1, 1});
             model_->GetTransform().SetLocalEulerAngles({10, 80, 5});
             model_->GetTransform().SetLocalScale({1.2f, 1.6f, 1.2f});
         },
         true},
        {"a part moves",
         [&] {
             head_->GetTransform().SetLocalPosition({0, 0.2f, 0});
         },
         false},
        {"a group of parts turns",
         [&] {
             face_->GetTransform().SetLocalEulerAngles({0, 40, 0});
         },
         false},
        {"a part is recoloured", [&] { head_->color = Color(0.2f, 0.3f, 0.9f); }, false},
        {"a part stops being lit", [&] { head_->lit = false; }, false},
        {"a lit part", [&] { eye_->lit = true; }, false},
        {"a part is switched off", [&] { head_->SetEnabled(false); }, false},
        {"a part is switched on again", [&] { head_->SetEnabled(true); }, false},
        {"a group is hidden", [&] { face_->SetActive(false); }, false},
        {"a group shows again", [&] { face_->SetActive(true); }, false},
        {"a part is replaced by one like it elsewhere",
         [&] {
             // Likely at the very addresses of the one gone, in its place among the parts, and
             // set as often.
             world_.Destroy(ear_->Owner());
             world_.Tick(1.0 / 60);
             ear_ = Part("Ear", face_, "Capsule", Color(0.6f, 0.4f, 0.3f));
             ear_->GetTransform().SetLocalPosition({-0.3f, 0.5f, 0});
         },
         false},
        {"a part turns blended", [&] { head_->transparent = true; }, false},
        {"a part takes another mesh", [&] { eye_->mesh = "Box"; }, false},
        {"a part takes a picture", [&] { eye_->texture = "stripes"; }, false},
        {"a new part", [&] { Part("Nose", face_, "Box", Color(0.2f, 0.1f, 0.1f)); }, false},
        {"a part leaves the model", [&] { eye_->Owner()->SetParent(nullptr); }, false},
        {"a part joins the model", [&] { outsider_->Owner()->SetParent(face_, false); }, false},
        {"a part goes to another layer", [&] { outsider_->Owner()->SetLayer(3); }, false},
        {"the model comes near, its round parts in more detail",
         [&] {
             model_->GetTransform().SetLocalPosition({0, 0, -8});
             model_->GetTransform().SetLocalScale(Vec3(0.5f));
         },
         false},
    };
    Gather();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const int builds = batch_->Builds();
        c.change();
        const ViewFrame batched = Gather();
        if (c.keepsBuild) {
            EXPECT_EQ(batch_->Builds(), builds);
        }
        const ViewFrame alone = GatherUnbatched();
        EXPECT_LE(batched.opaque.size(), alone.opaque.size());
        EXPECT_EQ(batched.blended.size(), alone.blended.size());
        EXPECT_TRUE(SameTriangles(Triangles(batched.opaque), Triangles(alone.opaque)));
    }
}

// Drawn, the batch shows the pixels its parts would, lit and unlit, and a plain mesh drawn after
// it keeps its own colour; on OpenGL and on OpenGL ES (the phone's).
class MeshBatchDrawTest : public GlRenderFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        if (GetParam()) setenv("LEGRACE_GLES", "1", 1);
        GlRenderFixture::SetUp();
        unsetenv("LEGRACE_GLES");
    }
};

INSTANTIATE_TEST_SUITE_P(Apis, MeshBatchDrawTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Es" : "Desktop";
                         });

TEST_P(MeshBatchDrawTest, ABatchedModelDrawsThePixelsOfItsParts) {
    Camera* camera = Add<Camera>("Camera", {0, 0, -10});
    camera->backgroundColor = Color(0.2f, 0.4f, 1.0f);
    Add<Light>("Sun")->GetTransform().SetEulerAngles({40, 30, 0});
    Add<Environment>("Env")->fog = false;
    if (GetParam()) {
        ASSERT_NE(renderer_->Backend().Describe().find("OpenGL ES"), std::string::npos);
    }
    SceneObject* model = world_.CreateObject("Model");
    model->GetTransform().SetLocalEulerAngles({15, 25, 0});
    MeshBatch* batch = model->AddComponent<MeshBatch>();
    auto part = [&](const char* mesh, Vec3 at, float size, Color color, bool lit) {
        MeshRenderer* r = Add<MeshRenderer>(mesh, at, model);
        r->mesh = mesh;
        r->GetTransform().SetLocalScale(Vec3(size));
        r->color = color;
        r->lit = lit;
        return r;
    };
    MeshRenderer* body = part("Sphere", {0, 0, 0}, 4, Color(0.9f, 0.6f, 0.3f), true);
    part("Box", {-1, 1, -1.6f}, 1, Color(1, 1, 1), false);
    part("Sphere", {1, 1, -1.6f}, 1, Color(0.2f, 0.1f, 0.3f), false);
    part("Box", {0, -1.5f, -1.5f}, 1, Color(0.3f, 0.9f, 0.4f), true);
    // Drawn after the batch: a plain mesh must not take the last batched vertex's colour.
    Add<MeshRenderer>("Plain", {3, -4, 0})->color = Color(1, 0, 0);
    Add<MeshRenderer>("Plain", {-3, -4, 0})->lit = false;

    const std::vector<std::function<void()>> changes = {
        [] {}, [&] { body->color = Color(0.3f, 0.5f, 0.9f); },
        [&] {
            body->GetTransform().SetLocalPosition({0.5f, 0.5f, 0});
        }};
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        auto batched = Frame();
        ASSERT_EQ(renderer_->LastStats().opaqueDraws, 3);
        batch->SetEnabled(false);
        auto alone = Frame();
        batch->SetEnabled(true);
        ASSERT_EQ(renderer_->LastStats().opaqueDraws, 6);
        // Colours go to the vertices in bytes: a step of rounding at most.
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Color a = batched->PixelAt(x, y), b = alone->PixelAt(x, y);
                if (std::abs(a.r - b.r) > 2.5f / 255 || std::abs(a.g - b.g) > 2.5f / 255 ||
                    std::abs(a.b - b.b) > 2.5f / 255)
                    ++differing;
            }
        EXPECT_EQ(differing, 0);
        const Vec3 plain = camera->WorldToScreenPoint({-3, -4, -0.5f});
        const Color white = batched->PixelAt(int(plain.x), kHeight - 1 - int(plain.y));
        EXPECT_GT(std::min({white.r, white.g, white.b}), 0.99f);
    }
}

}  // namespace
}  // namespace engine::testing
