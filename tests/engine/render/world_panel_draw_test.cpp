// World panels drawn with OpenGL off screen: where the main camera sees them, facing it, nearer
// over farther, and not at all from behind the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/render/light.h"
#include "engine/ui/ui_package.h"
#include "engine/ui/ui_rendering.h"
#include "engine/ui/world_panel.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

using nlohmann::json;

// Full blue, which neither plate colour has, so Near cannot take the sky for a plate.
constexpr Color kSky(0.2f, 0.4f, 1.0f);

// Allows three steps of an 8-bit channel, about 0.012, for rounding on the way through the frame.
// Alpha is not compared.
bool Near(Color a, Color b) {
    const float t = 3.f / 255.f;
    return std::abs(a.r - b.r) <= t && std::abs(a.g - b.g) <= t && std::abs(a.b - b.b) <= t;
}

// A 100 x 100 design-pixel square of one colour.
json Square(const char* fill) {
    return {{"size", {100, 100}},
            {"children", json::array({{{"name", "n0"},
                                       {"kind", "graph"},
                                       {"shape", "rect"},
                                       {"xy", {0, 0}},
                                       {"size", {100, 100}},
                                       {"fill", fill}}})}};
}

class WorldPanelDrawTest : public GlRenderFixture {
  protected:
    void SetUp() override {
        GlRenderFixture::SetUp();
        // A fatal failure only returns from the base SetUp, so without this check the lines below
        // would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ui::RegisterUiComponents(world_.Registry());
        ui::UIPackage::AddPackage("Plates", {{"Green", Square("#00FF00")}, {"Red", Square("#FF0000")}},
                                  json::object());
        // The camera looks along +z, so of two plates the one with the smaller z is nearer, and a
        // plate with z below -10 is behind it.
        camera_ = Add<Camera>("Camera", {0, 0, -10});
        camera_->backgroundColor = kSky;
        camera_->Owner()->SetTag("MainCamera");
        // Fog would tint the colours the tests compare.
        Add<Environment>("Env")->fog = false;
        ui::InstallUiRendering(world_);
    }
    // A one-unit plate (100 pixels a unit) centred on `at`.
    SceneObject* Plate(const char* component, Vec3 at) {
        // The one name serves as template name and as the component looked up in the "Plates"
        // package, so it must be "Green" or "Red". With the pivot in the middle, the plate reaches
        // half a unit from `at` on each side.
        world_.Resources().AddTemplate(component, {{"name", component},
                                                   {"transform", {{"position", {at.x, at.y, at.z}}}},
                                                   {"components",
                                                    {{{"type", "WorldPanel"},
                                                      {"packageName", "Plates"},
                                                      {"componentName", component},
                                                      {"pixelsPerUnit", 100},
                                                      {"pivot", {0.5, 0.5}}}}}});
        return world_.Instantiate(component);
    }
    // Reads the frame where the camera projects a world point. Screen y counts up from the bottom
    // and picture rows count down from the top, hence the flip: in a frame 100 high, y = 0 is row
    // 99.
    Color At(const Picture& frame, Vec3 world) {
        const Vec3 s = camera_->WorldToScreenPoint(world);
        return frame.PixelAt(int(s.x), frame.Height() - 1 - int(s.y));
    }
    Camera* camera_ = nullptr;
};

TEST_F(WorldPanelDrawTest, APanelShowsWhereTheCameraSeesItsObjectAtItsWorldSize) {
    Plate("Green", {1, 2, 0});
    auto frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(Near(At(*frame, {1, 2, 0}), Color(0, 1, 0)));
    // The plate spans 0.5 to 1.5 in x and 1.5 to 2.5 in y, so this point is just inside a corner,
    // while x = 1.6 and y = 1.4 below are just outside.
    EXPECT_TRUE(Near(At(*frame, {1.4f, 2.4f, 0}), Color(0, 1, 0)));
    EXPECT_TRUE(Near(At(*frame, {1.6f, 2, 0}), kSky));
    EXPECT_TRUE(Near(At(*frame, {1, 1.4f, 0}), kSky));
    // A panel drawn without regard to its object's position would show up here.
    EXPECT_TRUE(Near(At(*frame, {0, 0, 0}), kSky));
}

TEST_F(WorldPanelDrawTest, TheNearerPanelCoversTheFartherWhicheverCameFirst) {
    struct Case {
        bool redFirst;
    };
    // Both creation orders are tried, so a result that depended on order and not on depth would
    // fail one of them.
    for (const Case c : {Case{true}, Case{false}}) {
        SceneObject* red = nullptr;
        SceneObject* green = nullptr;
        if (c.redFirst) red = Plate("Red", {0, 0, -2});
        green = Plate("Green", {0, 0, 3});
        if (!c.redFirst) red = Plate("Red", {0, 0, -2});
        auto frame = Frame();
        EXPECT_TRUE(Near(At(*frame, {0, 0, 0}), Color(1, 0, 0))) << "red made first: " << c.redFirst;
        world_.Destroy(red);
        world_.Destroy(green);
        world_.Tick(0.01);
    }
}

TEST_F(WorldPanelDrawTest, APanelBehindTheCameraOrDisabledIsNotDrawn) {
    // Two units behind the camera and on its axis: projected without regard to depth, it would
    // land in the middle of the frame.
    Plate("Green", {0, 0, -12});
    SceneObject* off = Plate("Red", {0, 0, 0});
    // This plate stands right in the camera's view, so only being disabled keeps it out of the
    // picture.
    off->GetComponent<ui::WorldPanel>()->SetEnabled(false);
    auto frame = Frame();
    EXPECT_TRUE(Near(At(*frame, {0, 0, 0}), kSky));
    EXPECT_TRUE(Near(frame->PixelAt(kWidth / 2, kHeight / 2), kSky));
}

}  // namespace
}  // namespace engine::testing
