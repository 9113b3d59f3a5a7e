// The UI drawn over the frame with OpenGL: what the toolkit's elements ask for reaches the
// screen, models shown inside an element and greyed looks included.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/mesh_renderer.h"
#include "engine/ui/g_graph.h"
#include "engine/ui/g_root.h"
#include "engine/ui/go_wrapper.h"
#include "engine/ui/ui_rendering.h"
#include "engine/ui/ui_stage.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

class UiOverlayTest : public GlRenderFixture {
  protected:
    void SetUp() override {
        GlRenderFixture::SetUp();
        if (HasFatalFailure()) return;
        ui::InstallUiRendering(world_);
    }
    ui::GGraph* Graph(Vec2 xy, Vec2 size, ui::Color fill) {
        auto graph = std::make_shared<ui::GGraph>();
        graph->SetXY(xy);
        graph->SetSize(size);
        graph->fill = fill;
        return static_cast<ui::GGraph*>(world_.Service<ui::UIStage>().Root()->AddChild(graph));
    }
    static bool Is(Color c, float r, float g, float b) {
        return std::abs(c.r - r) < 0.04f && std::abs(c.g - g) < 0.04f && std::abs(c.b - b) < 0.04f;
    }
};

TEST_F(UiOverlayTest, AModelInAGraphDrawsAtTheElementInsideItsBox) {
    // A white panel holding a red box of 30 pixels, half of it past the panel's right edge.
    ui::GGraph* panel = Graph({10, 40}, {40, 60}, {255, 255, 255, 255});
    auto wrapper = std::make_shared<ui::GoWrapper>();
    panel->SetNativeObject(wrapper);
    auto* box = world_.CreateObject("Box")->AddComponent<MeshRenderer>();
    box->color = Color(1, 0, 0);
    box->lit = false;
    wrapper->SetWrapTarget(box->Owner(), false);
    box->GetTransform().SetLocalScale({30, 30, 30});
    box->GetTransform().SetLocalPosition({40, -30, 100});  // centred on the panel's right edge

    auto frame = Frame();
    EXPECT_TRUE(Is(frame->PixelAt(42, 70), 1, 0, 0));   // inside the panel
    EXPECT_TRUE(Is(frame->PixelAt(20, 70), 1, 1, 1));   // the panel beside the box
    EXPECT_FALSE(Is(frame->PixelAt(58, 70), 1, 0, 0));  // past the panel: clipped away
}

TEST_F(UiOverlayTest, AGreyedElementDrawsInGrey) {
    ui::GGraph* plain = Graph({0, 0}, {40, 40}, {255, 0, 0, 255});
    ui::GGraph* greyed = Graph({50, 0}, {40, 40}, {255, 0, 0, 255});
    greyed->SetGrayed(true);
    (void)plain;
    auto frame = Frame();
    EXPECT_TRUE(Is(frame->PixelAt(20, 20), 1, 0, 0));
    const Color grey = frame->PixelAt(70, 20);
    EXPECT_NEAR(grey.r, grey.g, 0.02f);
    EXPECT_NEAR(grey.g, grey.b, 0.02f);
}

}  // namespace
}  // namespace engine::testing
