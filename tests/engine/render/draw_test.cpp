// Small known scenes drawn with OpenGL off screen, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/render/batch2d.h"
#include "engine/render/fonts.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen_text.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

constexpr Color kSky(0.2f, 0.4f, 1.0f);

// Pixels are compared in bytes: the target holds 8 bits a channel.
::testing::AssertionResult Near(Color actual, Color expected, float tolerance = 2.5f / 255.f) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.r * 255 << ", " << actual.g * 255 << ", " << actual.b * 255 << ") is not ("
           << expected.r * 255 << ", " << expected.g * 255 << ", " << expected.b * 255 << ")";
}

class DrawTest : public GlRenderFixture {
  protected:
    void SetUp() override {
        GlRenderFixture::SetUp();
        if (HasFatalFailure()) return;
        camera_ = Add<Camera>("Camera", {0, 0, -10});
        camera_->backgroundColor = kSky;
        Environment* env = Add<Environment>("Env");
        env->fog = false;
    }
    // A unit box of one flat colour at a world position.
    MeshRenderer* Box(Vec3 position, Color color, bool lit = false) {
        MeshRenderer* r = Add<MeshRenderer>("Box", position);
        r->color = color;
        r->lit = lit;
        return r;
    }
    // The pixel where a world point lands, in picture rows (top first).
    Color At(const Picture& frame, Vec3 world) {
        const Vec3 s = camera_->WorldToScreenPoint(world);
        return frame.PixelAt(int(s.x), frame.Height() - 1 - int(s.y));
    }

    Camera* camera_ = nullptr;
};

TEST_F(DrawTest, ARedBoxShowsWhereItIsAndTheBackgroundElsewhere) {
    Box({0, 0, 0}, Color(1, 0, 0));
    auto frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Width(), kWidth);
    ASSERT_EQ(frame->Height(), kHeight);
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(1, 0, 0)));
    EXPECT_TRUE(Near(At(*frame, {0.4f, 0.4f, -0.5f}), Color(1, 0, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(2, 2), kSky));
    EXPECT_TRUE(Near(frame->PixelAt(kWidth - 3, kHeight - 3), kSky));
    EXPECT_TRUE(Near(At(*frame, {0.8f, 0, -0.5f}), kSky));
}

TEST_F(DrawTest, NearerSurfacesHideFartherOnesWhateverTheOrder) {
    Box({0, 0, 0}, Color(0, 1, 0));                                              // near, drawn first
    Box({0.5f, 0, 3}, Color(1, 0, 0))->GetTransform().SetLocalScale({3, 3, 1});  // far and larger
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(0, 1, 0)));
    EXPECT_TRUE(Near(At(*frame, {1.6f, 0, 2.5f}), Color(1, 0, 0)));
}

TEST_F(DrawTest, CamerasDrawOnlyTheirLayersAndLaterCamerasDrawOnTop) {
    MeshRenderer* hidden = Box({0, 0, 0}, Color(1, 0, 0));
    hidden->Owner()->SetLayer(8);
    camera_->cullingMask = ~(1 << 8);
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), kSky));

    // A second camera, cleared for depth only, adds layer 8 over the first.
    Camera* top = Add<Camera>("Top", {0, 0, -10});
    top->depth = 1;
    top->clearFlags = ClearFlags::Depth;
    top->cullingMask = 1 << 8;
    frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(1, 0, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(2, 2), kSky));
}

TEST_F(DrawTest, LitFacesFacingTheLightAreBrighter) {
    Light* light = Add<Light>("Sun");
    // From above and in front of the camera's side: the top face gets the most light.
    light->GetTransform().SetEulerAngles({60, 0, 0});
    camera_->GetTransform().SetPosition({0, 6, -8});
    camera_->GetTransform().LookAt({0, 0, 0});
    Box({0, 0, 0}, Color(0.8f, 0.8f, 0.8f), true)->GetTransform().SetLocalScale({2, 2, 2});
    auto frame = Frame();
    const Color top = At(*frame, {0, 1, 0}), front = At(*frame, {0, 0, -1});
    EXPECT_GT(top.r, front.r + 0.05f);
    EXPECT_GT(front.r, 0.2f);  // the ambient keeps faces away from the light visible
    EXPECT_FALSE(Near(top, kSky));
}

TEST_F(DrawTest, TransparentSurfacesBlendWithWhatIsBehind) {
    Box({0, 0, 2}, Color(1, 0, 0))->GetTransform().SetLocalScale({4, 4, 1});
    MeshRenderer* glass = Box({0, 0, 0}, Color(0, 0, 1, 0.5f));
    glass->transparent = true;
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(0.5f, 0, 0.5f), 3.f / 255.f));
    EXPECT_TRUE(Near(At(*frame, {1.5f, 0, 1.5f}), Color(1, 0, 0)));
}

TEST_F(DrawTest, BackgroundPictureFillsTheViewBehindTheScene) {
    TempAssets assets;
    // Top half yellow, bottom half green, in the view's own shape.
    assets.AddPicture("draw_bg", 9, 16, Color(0, 0.8f, 0), Color(1, 1, 0));
    world_.Resources().AddRoot(assets.root);
    SpriteRenderer* bg = Add<SpriteRenderer>("Bg");
    bg->sprite = "draw_bg";
    bg->background = true;
    Box({0, 0, 0}, Color(1, 0, 0));
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(4, 4), Color(1, 1, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(4, kHeight - 5), Color(0, 0.8f, 0)));
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(1, 0, 0)));
}

// A picture of w x h whose colour at each pixel the function gives.
void SavePicture(const std::filesystem::path& file, int w, int h, Color (*at)(int x, int y)) {
    Picture p(w, h, Color(0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t packed = at(x, y).PackRgba8();
            std::memcpy(&p.MutableRgba()[(size_t(y) * size_t(w) + size_t(x)) * 4], &packed, 4);
        }
    ASSERT_TRUE(p.SavePng(file));
}

// The background is resampled to the view's size once and copied in after that: a change of
// picture, tint or view size must show on the very next frame.
TEST_F(DrawTest, BackgroundFollowsItsPictureTintAndViewFromFrameToFrame) {
    TempAssets assets;
    // Left half red, right half blue, in the view's own shape.
    SavePicture(assets.root / "pictures" / "bg_halves.png", 9, 16,
                [](int x, int) { return x < 4 ? Color(1, 0, 0) : Color(0, 0, 1); });
    assets.AddPicture("bg_green", 9, 16, Color(0, 1, 0));
    world_.Resources().AddRoot(assets.root);
    struct Case {
        const char* change;
        void (*apply)(SpriteRenderer&, Camera&);
        int x, y;  // a pixel of the view
        Color expected;
    };
    const Case cases[] = {
        {"another picture", [](SpriteRenderer& bg, Camera&) { bg.sprite = "bg_green"; }, 80, 80,
         Color(0, 1, 0)},
        {"a tint", [](SpriteRenderer& bg, Camera&) { bg.color = Color(0.5f, 1, 1); }, 10, 80,
         Color(0.5f, 0, 0)},
        // Half as wide: the middle half of the picture, red then blue from a third of the way.
        {"a narrower view",
         [](SpriteRenderer&, Camera& c) {
             c.rect = {0, 0, 0.5f, 1};
         },
         30, 80, Color(0, 0, 1)},
        // The same shape smaller: the whole picture again, in the bottom left quarter.
        {"a smaller view",
         [](SpriteRenderer&, Camera& c) {
             c.rect = {0, 0, 0.5f, 0.5f};
         },
         30, 120, Color(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        SpriteRenderer* bg = Add<SpriteRenderer>("Bg");
        bg->sprite = "bg_halves";
        bg->background = true;
        camera_->rect = {0, 0, 1, 1};
        auto before = Frame();
        EXPECT_TRUE(Near(before->PixelAt(10, kHeight / 2), Color(1, 0, 0)));
        EXPECT_TRUE(Near(before->PixelAt(80, kHeight / 2), Color(0, 0, 1)));
        c.apply(*bg, *camera_);
        auto after = Frame();
        EXPECT_TRUE(Near(after->PixelAt(c.x, c.y), c.expected));
        world_.Destroy(bg->Owner());
        world_.Tick(0);
    }
}

TEST_F(DrawTest, BackgroundsAfterTheFirstBlendOverIt) {
    TempAssets assets;
    assets.AddPicture("bg_red", 9, 16, Color(1, 0, 0));
    assets.AddPicture("bg_blue", 9, 16, Color(0, 0, 1));
    world_.Resources().AddRoot(assets.root);
    for (const char* name : {"bg_red", "bg_blue"}) {
        SpriteRenderer* bg = Add<SpriteRenderer>(name);
        bg->sprite = name;
        bg->background = true;
        if (std::string(name) == "bg_blue") bg->color = Color(1, 1, 1, 0.5f);
    }
    Box({0, 0, 0}, Color(0, 1, 0));
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(4, 4), Color(0.5f, 0, 0.5f), 3.f / 255.f));
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(0, 1, 0)));
}

// UI pictures go up without mipmaps while drawn at their size; shown smaller (in the UI or on a
// mesh) they get them, or one-pixel detail would flicker between its colours.
TEST_F(DrawTest, PicturesShownSmallerThanTheirPixelsAreFilteredAndAtTheirSizeExact) {
    TempAssets assets;
    // One picture of one-pixel checks for each case, first drawn at its size (which uploads it).
    for (const char* name : {"checks_mesh", "checks_ui"})
        SavePicture(assets.root / "pictures" / (std::string(name) + ".png"), 64, 64,
                    [](int x, int y) { return (x + y) % 2 ? Color(1, 1, 1) : Color(0, 0, 0); });
    world_.Resources().AddRoot(assets.root);
    struct Case {
        const char* shownSmallBy;
        bool mesh;
    };
    for (const Case c : {Case{"a mesh", true}, Case{"the UI", false}}) {
        SCOPED_TRACE(c.shownSmallBy);
        const std::string name = std::string("checks_") + (c.mesh ? "mesh" : "ui");
        auto checks = Pictures::Get(world_.Resources(), name);
        ASSERT_NE(checks, nullptr);
        const int native = renderer_->AddOverlay([&](Batch2D& b) { b.DrawImage({10, 10, 64, 64}, checks); });
        auto frame = Frame();
        EXPECT_TRUE(Near(frame->PixelAt(30, 30), Color(0, 0, 0)));
        EXPECT_TRUE(Near(frame->PixelAt(31, 30), Color(1, 1, 1)));
        renderer_->RemoveOverlay(native);

        MeshRenderer* quad = nullptr;
        int small = -1;
        if (c.mesh) {
            quad = Add<MeshRenderer>("Quad", {0, 0, 0});
            quad->mesh = "Quad";
            quad->texture = name;
            quad->lit = false;
            quad->color = Color(1, 1, 1);
        } else {
            small = renderer_->AddOverlay([&](Batch2D& b) { b.DrawImage({20, 60, 14, 14}, checks); });
        }
        frame = Frame();
        // The middle of what is shown: an even grey, not black or white pixels.
        const Vec3 s = camera_->WorldToScreenPoint({0, 0, 0});
        const int x0 = c.mesh ? int(s.x) : 27, y0 = c.mesh ? kHeight - 1 - int(s.y) : 67;
        for (int y = y0 - 2; y <= y0 + 2; ++y)
            for (int x = x0 - 2; x <= x0 + 2; ++x)
                EXPECT_TRUE(Near(frame->PixelAt(x, y), Color(0.5f, 0.5f, 0.5f), 0.05f)) << x << ", " << y;
        if (quad) world_.Destroy(quad->Owner());
        if (small >= 0) renderer_->RemoveOverlay(small);
        world_.Tick(0);
    }
}

TEST_F(DrawTest, GreyedPicturesDrawInShadesOfGrey) {
    TempAssets assets;
    assets.AddPicture("red", 8, 8, Color(1, 0, 0));
    world_.Resources().AddRoot(assets.root);
    auto red = Pictures::Get(world_.Resources(), "red");
    renderer_->AddOverlay([&](Batch2D& b) {
        b.DrawImage({0, 0, 8, 8}, red);
        b.PushGrey();
        b.DrawImage({20, 0, 8, 8}, red);
        b.PopGrey();
    });
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(4, 4), Color(1, 0, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(24, 4), Color(0.299f, 0.299f, 0.299f), 0.01f));
}

TEST_F(DrawTest, WorldSpritesAndLinesDrawInTheScene) {
    TempAssets assets;
    assets.AddPicture("draw_sprite", 100, 100, Color(1, 0, 1));
    world_.Resources().AddRoot(assets.root);
    SpriteRenderer* sprite = Add<SpriteRenderer>("Sprite", {-1.5f, 2, 0});  // 1 x 1 units
    sprite->sprite = "draw_sprite";
    LineRenderer* line = Add<LineRenderer>("Line");
    line->SetPositions({{-2, -2, 0}, {2, -2, 0}});
    line->width = 0.4f;
    line->color = Color(1, 1, 1);
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {-1.5f, 2, 0}), Color(1, 0, 1)));
    EXPECT_TRUE(Near(At(*frame, {-1.5f, 2.7f, 0}), kSky));
    EXPECT_TRUE(Near(At(*frame, {0, -2, 0}), Color(1, 1, 1)));
    EXPECT_TRUE(Near(At(*frame, {0, -2.5f, 0}), kSky));
}

TEST_F(DrawTest, OverlaysDrawShapesClippedOverTheScene) {
    Box({0, 0, 0}, Color(1, 0, 0))->GetTransform().SetLocalScale({20, 20, 1});
    renderer_->AddOverlay([](Batch2D& b) {
        b.DrawRect({10, 10, 20, 20}, Color(0, 1, 0));
        b.PushClip({50, 10, 10, 10});
        b.DrawRect({40, 0, 40, 40}, Color(0, 0, 1));
        b.PopClip();
        b.DrawRoundedRect({10, 100, 40, 40}, 20, Color(1, 1, 1));
    });
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(20, 20), Color(0, 1, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(55, 15), Color(0, 0, 1)));
    EXPECT_TRUE(Near(frame->PixelAt(45, 15), Color(1, 0, 0)));   // outside the clip
    EXPECT_TRUE(Near(frame->PixelAt(30, 120), Color(1, 1, 1)));  // the circle's centre
    EXPECT_TRUE(Near(frame->PixelAt(12, 102), Color(1, 0, 0)));  // its rounded-off corner
}

TEST_F(DrawTest, OverlayShapesHaveGradientsCornersOutlinesAndGrey) {
    renderer_->AddOverlay([](Batch2D& b) {
        ShapeStyle gradient;
        gradient.fill = Color(1, 0, 0);
        gradient.fillBottom = Color(0, 0, 1);
        b.DrawShape({0, 0, 40, 40}, gradient);
        ShapeStyle corner;  // only the top left corner rounded
        corner.fill = Color(1, 1, 1);
        corner.radii[0] = 20;
        b.DrawShape({50, 0, 40, 40}, corner);
        ShapeStyle ring;  // a wide ellipse with a green outline
        ring.fill = Color(1, 1, 0);
        ring.ellipse = true;
        ring.lineWidth = 4;
        ring.lineColor = Color(0, 1, 0);
        b.DrawShape({0, 60, 90, 40}, ring);
        b.PushGrey();
        b.DrawRect({0, 120, 40, 40}, Color(1, 0, 0));
        b.PopGrey();
    });
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(20, 1), Color(1, 0, 0), 0.05f));
    EXPECT_TRUE(Near(frame->PixelAt(20, 38), Color(0, 0, 1), 0.05f));
    EXPECT_TRUE(Near(frame->PixelAt(20, 20), Color(0.5f, 0, 0.5f), 0.03f));
    EXPECT_TRUE(Near(frame->PixelAt(52, 2), kSky));            // the rounded corner is cut
    EXPECT_TRUE(Near(frame->PixelAt(88, 2), Color(1, 1, 1)));  // the sharp one is not
    EXPECT_TRUE(Near(frame->PixelAt(52, 38), Color(1, 1, 1)));
    EXPECT_TRUE(Near(frame->PixelAt(45, 80), Color(1, 1, 0)));  // the ellipse's centre
    EXPECT_TRUE(Near(frame->PixelAt(2, 80), Color(0, 1, 0)));   // its outline at the left end
    EXPECT_TRUE(Near(frame->PixelAt(3, 63), kSky));             // outside it, in the box's corner
    const Color grey = frame->PixelAt(20, 140);
    EXPECT_TRUE(Near(grey, Color(0.299f, 0.299f, 0.299f), 0.01f));
}

TEST_F(DrawTest, ModelsInsideTheUiDrawAtTheirElementAndInsideTheirClip) {
    // The holder sits far outside the camera's view: only the UI shows it.
    SceneObject* holder = world_.CreateObject("Holder");
    holder->GetTransform().SetPosition({500, 0, 0});
    MeshRenderer* back = Box({0, 0, 0}, Color(1, 0, 0));
    back->Owner()->SetParent(holder, false);
    back->GetTransform().SetLocalScale({20, 20, 20});  // 20 pixels wide
    MeshRenderer* front = Box({0, 0, -30}, Color(0, 1, 0));
    front->Owner()->SetParent(holder, false);
    front->GetTransform().SetLocalScale({6, 6, 6});
    front->GetTransform().SetLocalPosition({0, 5, -30});  // up the holder: up the screen
    const glm::mat3 at(1, 0, 0, 0, 1, 0, 30, 60, 1);      // the element's local origin at (30, 60)
    renderer_->AddOverlay([&](Batch2D& b) {
        b.DrawRect({0, 0, float(kWidth), float(kHeight)}, Color(1, 1, 1));
        b.DrawView(
            renderer_->GatherObjectView(*holder, at, {0, 0, float(kWidth), float(kHeight)}, kWidth, kHeight));
        b.PushClip({0, 0, 36, float(kHeight)});
        b.DrawView(renderer_->GatherObjectView(*holder, glm::mat3(1, 0, 0, 0, 1, 0, 30, 120, 1),
                                               {0, 0, float(kWidth), float(kHeight)}, kWidth, kHeight));
        b.PopClip();
        b.DrawRect({0, 150, 10, 10}, Color(0, 0, 1));  // shapes after the model still draw
    });
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(30, 55), Color(0, 1, 0)));  // the nearer box in front
    EXPECT_TRUE(Near(frame->PixelAt(30, 65), Color(1, 0, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(36, 60), Color(1, 0, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(30, 45), Color(1, 1, 1)));
    EXPECT_TRUE(Near(frame->PixelAt(45, 60), Color(1, 1, 1)));
    EXPECT_TRUE(Near(frame->PixelAt(25, 120), Color(1, 0, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(38, 120), Color(1, 1, 1)));  // clipped away
    EXPECT_TRUE(Near(frame->PixelAt(5, 155), Color(0, 0, 1)));
}

TEST_F(DrawTest, ScreenTextDrawsGlyphsInItsColours) {
    ScreenText* text = Add<ScreenText>("Caption");
    text->text = "金币";
    text->fontSize = 400;  // of a 1920-pixel screen: about 33 pixels here
    text->color = Color(1, 1, 0);
    text->outline = 0;
    text->anchor = {0.5f, 0.3f};
    auto frame = Frame();
    int yellow = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Near(frame->PixelAt(x, y), Color(1, 1, 0), 0.1f)) ++yellow;
    EXPECT_GT(yellow, 40);
    // Nothing below the text's line is touched.
    EXPECT_TRUE(Near(frame->PixelAt(kWidth / 2, kHeight - 10), kSky));
}

TEST_F(DrawTest, ScreenshotIsWrittenOnTheFrameItWasAskedFor) {
    Box({0, 0, 0}, Color(1, 0, 0));
    const auto file = std::filesystem::temp_directory_path() / "legrace-render-shot.png";
    std::filesystem::remove(file);
    renderer_->RequestScreenshot(file, 0.05);
    world_.Tick(0.02);
    EXPECT_FALSE(std::filesystem::exists(file));
    world_.Tick(0.02);
    world_.Tick(0.02);
    ASSERT_TRUE(renderer_->ScreenshotTaken());
    auto shot = Picture::LoadPng(file);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), kWidth);
    EXPECT_TRUE(Near(At(*shot, {0, 0, -0.5f}), Color(1, 0, 0)));
    EXPECT_TRUE(Near(shot->PixelAt(1, 1), kSky));
    EXPECT_EQ(shot->PixelAt(1, 1).a, 1.f);
    std::filesystem::remove(file);
}

TEST_F(DrawTest, MeshesShowTheirTextureTintedByTheirColour) {
    TempAssets assets;
    assets.AddPicture("draw_texture", 8, 8, Color(0, 0, 1), Color(1, 1, 1));  // top white, bottom blue
    world_.Resources().AddRoot(assets.root);
    MeshRenderer* quad = Add<MeshRenderer>("Quad", {0, 0, 0});
    quad->mesh = "Quad";
    quad->texture = "draw_texture";
    quad->color = Color(1, 0, 0);
    quad->lit = false;
    quad->GetTransform().SetLocalScale({4, 4, 1});
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 1, 0}), Color(1, 0, 0)));   // white x red
    EXPECT_TRUE(Near(At(*frame, {0, -1, 0}), Color(0, 0, 0)));  // blue x red
}

TEST_F(DrawTest, FogFadesDistantSurfacesTowardsItsColour) {
    Environment* env = world_.FindComponent<Environment>();
    env->fog = true;
    env->fogColor = Color(1, 1, 1);
    env->fogStart = 20;
    env->fogEnd = 40;
    Box({0, 0, 0}, Color(0, 0, 0));
    Box({0, 0, 20}, Color(0, 0, 0))->GetTransform().SetLocalScale({8, 8, 1});    // 30 away: half fogged
    Box({0, 0, 50}, Color(0, 0, 0))->GetTransform().SetLocalScale({20, 30, 1});  // beyond the end
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(0, 0, 0)));
    EXPECT_TRUE(Near(At(*frame, {3, 0, 19.5f}), Color(0.5f, 0.5f, 0.5f), 0.03f));
    EXPECT_TRUE(Near(At(*frame, {8, 10, 49.5f}), Color(1, 1, 1)));
}

// Draws with and without a picture, in fog and out of it, take different shaders: each must
// still show its picture and its fog.
TEST_F(DrawTest, PicturesAndFogShowInEveryMixOfTheTwo) {
    TempAssets assets;
    assets.AddPicture("fog_texture", 8, 8, Color(0, 0, 1), Color(1, 1, 1));  // top white, bottom blue
    world_.Resources().AddRoot(assets.root);
    Environment* env = world_.FindComponent<Environment>();
    env->fogColor = Color(1, 1, 1);
    env->fogStart = 20;
    env->fogEnd = 40;
    MeshRenderer* quad = Add<MeshRenderer>("Quad", {0, 0, 20});  // 30 away: half fogged
    quad->mesh = "Quad";
    quad->color = Color(1, 0, 0);
    quad->lit = false;
    quad->GetTransform().SetLocalScale({8, 8, 1});
    const struct {
        bool textured, fog;
        Color bottom;  // the blue half of the picture, or the plain red
    } cases[] = {{false, false, Color(1, 0, 0)},
                 {true, false, Color(0, 0, 0)},
                 {false, true, Color(1, 0.5f, 0.5f)},
                 {true, true, Color(0.5f, 0.5f, 0.5f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.textured ? "with" : "without") + " a picture, " +
                     (c.fog ? "in" : "out of") + " fog");
        quad->texture = c.textured ? "fog_texture" : "";
        env->fog = c.fog;
        auto frame = Frame();
        EXPECT_TRUE(Near(At(*frame, {0, -2, 20}), c.bottom, 0.03f));
    }
}

// Each shader is made the first time a draw needs it, in the middle of a view: the first frame
// must show everything the frames after it show.
TEST_F(DrawTest, TheFrameThatFirstNeedsEachShaderDrawsAsTheFramesAfterIt) {
    TempAssets assets;
    assets.AddPicture("first_texture", 8, 8, Color(0, 0, 1), Color(1, 1, 1));
    assets.AddPicture("first_sprite", 16, 16, Color(1, 0, 1));
    world_.Resources().AddRoot(assets.root);
    Environment* env = world_.FindComponent<Environment>();
    env->fog = true;
    env->fogColor = Color(1, 1, 1);
    env->fogStart = 20;
    env->fogEnd = 40;
    Box({-2, 2, 0}, Color(0.3f, 0.6f, 0.9f), true)->GetTransform().SetLocalEulerAngles({20, 30, 0});
    MeshRenderer* quad = Add<MeshRenderer>("Quad", {2, 2, 20});
    quad->mesh = "Quad";
    quad->texture = "first_texture";
    quad->GetTransform().SetLocalScale({4, 4, 1});
    Box({2, -2, 0}, Color(0, 1, 0, 0.5f));
    Add<SpriteRenderer>("Sprite", {-2, -2, 0})->sprite = "first_sprite";
    renderer_->AddOverlay([](Batch2D& b) {
        b.DrawRoundedRect({5, 5, 20, 20}, 6, Color(1, 1, 0));
        b.DrawRect({60, 5, 20, 10}, Color(0, 1, 1));
    });
    auto first = Frame();
    auto second = Frame();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Rgba(), second->Rgba());
    // And what they show is there: the fogged picture, the sprite, the overlay.
    EXPECT_FALSE(Near(At(*second, {2, 1.5f, 20}), kSky));
    EXPECT_TRUE(Near(At(*second, {-2, -2, 0}), Color(1, 0, 1)));
    EXPECT_TRUE(Near(second->PixelAt(15, 15), Color(1, 1, 0)));
}

TEST_F(DrawTest, WithoutACameraTheScreenIsClearedToTheSky) {
    camera_->SetEnabled(false);
    Box({0, 0, 0}, Color(1, 0, 0));
    renderer_->AddOverlay([](Batch2D& b) { b.DrawRect({0, 0, 10, 10}, Color(0, 1, 0)); });
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(kWidth / 2, kHeight / 2), kDefaultBackground));
    EXPECT_TRUE(Near(frame->PixelAt(5, 5), Color(0, 1, 0)));
}

TEST_F(DrawTest, SameSceneDrawsTheSamePixelsEveryTime) {
    Box({0, 0, 0}, Color(0.3f, 0.6f, 0.9f), true)->GetTransform().SetLocalEulerAngles({20, 30, 0});
    auto first = Frame();
    auto second = Frame();
    EXPECT_EQ(first->Rgba(), second->Rgba());
}

// The phone runs OpenGL ES 3.0: the same shaders with their other version line.
class EsDrawTest : public DrawTest {
  protected:
    void SetUp() override {
        setenv("LEGRACE_GLES", "1", 1);
        DrawTest::SetUp();
        unsetenv("LEGRACE_GLES");
    }
};

TEST_F(EsDrawTest, TheSameScenesDrawOnOpenGlEs) {
    ASSERT_NE(renderer_->Backend().Describe().find("OpenGL ES"), std::string::npos)
        << renderer_->Backend().Describe();
    Box({0, 0, 0}, Color(1, 0, 0));
    Box({1.5f, 1.5f, 0}, Color(0.5f, 0.5f, 0.5f), /*lit=*/true);
    renderer_->AddOverlay([](Batch2D& b) { b.DrawRoundedRect({5, 5, 20, 20}, 4, Color(0, 1, 0)); });
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, -0.5f}), Color(1, 0, 0)));
    EXPECT_FALSE(Near(At(*frame, {1.5f, 1.5f, -0.5f}), kSky));
    EXPECT_TRUE(Near(frame->PixelAt(15, 15), Color(0, 1, 0)));
    EXPECT_TRUE(Near(frame->PixelAt(kWidth - 3, 3), kSky));
}

// Every pixel of a picture of the view's own size, one colour a pixel, so that any pixel out of
// place (a row flipped, a column off by one) shows.
Color Bytes(int r, int g, int b) {
    return Color::FromHex(uint32_t(r & 255) << 16 | uint32_t(g & 255) << 8 | uint32_t(b & 255));
}
Color Gradient(int x, int y) {
    return Bytes(x * 2, y, 255 - (x + y));
}

// An opaque background already of the view's size is copied in as it is.
TEST_F(DrawTest, ABackgroundOfTheViewsSizeShowsItsPixelsExactlyAndUpright) {
    TempAssets assets;
    SavePicture(assets.root / "pictures" / "bg_exact.png", kWidth, kHeight, Gradient);
    world_.Resources().AddRoot(assets.root);
    SpriteRenderer* bg = Add<SpriteRenderer>("Bg");
    bg->sprite = "bg_exact";
    bg->background = true;
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {  // the first copy, then the kept one
        SCOPED_TRACE(frameNumber);
        auto frame = Frame();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += frame->PixelAt(x, y) != Gradient(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// A picture from a file, or a text, lets its pixels go once uploaded. A back end that lost its
// uploads (a phone's lost context) uploads them again, decoded or drawn again: the same frame.
TEST_F(DrawTest, APictureDecodesItsPixelsAgainForABackEndThatLostItsUploads) {
    TempAssets assets;
    SavePicture(assets.root / "pictures" / "bg_again.png", 2 * kWidth, 2 * kHeight, Gradient);
    SavePicture(assets.root / "pictures" / "sprite_again.png", 24, 24,
                [](int x, int y) { return Bytes(x * 10, y * 10, 40); });
    world_.Resources().AddRoot(assets.root);
    SpriteRenderer* bg = Add<SpriteRenderer>("Bg");
    bg->sprite = "bg_again";
    bg->background = true;
    auto sprite = Pictures::Get(world_.Resources(), "sprite_again");
    auto background = Pictures::Get(world_.Resources(), "bg_again");
    ASSERT_TRUE(sprite && background);
    const std::vector<uint8_t> spritePixels = sprite->Rgba(), backgroundPixels = background->Rgba();
    TextStyle style;
    style.size = 20;
    style.outline = 2;
    renderer_->AddOverlay([&](Batch2D& b) {
        b.DrawImage({10, 10, 24, 24}, sprite);
        b.DrawText("关卡 7", {10, 60}, style);
    });
    auto first = Frame();
    auto text = world_.Service<Fonts>().Rasterize("关卡 7", style);
    ASSERT_NE(text, nullptr);
    for (const auto& picture : {sprite, background, text}) {
        SCOPED_TRACE(picture->Name());
        EXPECT_FALSE(picture->HoldsPixels());
        EXPECT_EQ(picture->PixelBytes(), 0u);
    }

    renderer_->SetBackend(nullptr);
    renderer_->SetBackend(CreateGlBackend());
    auto again = Frame();
    EXPECT_EQ(again->Rgba(), first->Rgba());
    EXPECT_FALSE(sprite->HoldsPixels());
    EXPECT_EQ(world_.Service<Fonts>().Rasterize("关卡 7", style), text) << "the cached text, drawn again";
    // Read again, they are the pixels first decoded.
    EXPECT_EQ(sprite->Rgba(), spritePixels);
    EXPECT_EQ(background->Rgba(), backgroundPixels);
}

// A background's upload goes once its view-sized copy is made; the same picture drawn in the UI
// too is uploaded again for that, and both keep showing it.
TEST_F(DrawTest, ABackgroundAlsoDrawnInTheUiShowsInBoth) {
    TempAssets assets;
    SavePicture(assets.root / "pictures" / "bg_twice.png", kWidth, kHeight, Gradient);
    world_.Resources().AddRoot(assets.root);
    SpriteRenderer* bg = Add<SpriteRenderer>("Bg");
    bg->sprite = "bg_twice";
    bg->background = true;
    auto picture = Pictures::Get(world_.Resources(), "bg_twice");
    ASSERT_NE(picture, nullptr);
    Frame();  // the copy is made, the upload goes
    renderer_->AddOverlay([&](Batch2D& b) {
        b.DrawImage({10, 10, 20, 20}, picture, {1, 1, 1, 1}, {0, 0, 1, 1});
    });
    for (int frameNumber = 0; frameNumber < 2; ++frameNumber) {
        SCOPED_TRACE(frameNumber);
        auto frame = Frame();
        EXPECT_EQ(frame->PixelAt(5, 100), Gradient(5, 100)) << "the background";
        EXPECT_TRUE(Near(frame->PixelAt(20, 20), Gradient(45, 80), 12.f / 255)) << "the picture in the UI";
    }
}

// Pictures made in code have nowhere to decode from: they keep their pixels.
TEST_F(DrawTest, APictureMadeInCodeKeepsItsPixelsWhenUploaded) {
    auto made = std::make_shared<Picture>(8, 8, Color(1, 0, 0));
    renderer_->AddOverlay([&](Batch2D& b) { b.DrawImage({10, 10, 8, 8}, made); });
    auto frame = Frame();
    EXPECT_TRUE(Near(frame->PixelAt(12, 12), Color(1, 0, 0)));
    EXPECT_TRUE(made->HoldsPixels());
    EXPECT_EQ(made->PixelAt(3, 3), Color(1, 0, 0));
}

}  // namespace
}  // namespace engine::testing
