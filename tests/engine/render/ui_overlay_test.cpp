// The UI drawn over the frame with OpenGL: what the toolkit's elements ask for reaches the
// screen, models shown inside an element and greyed looks included.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/render/fonts.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/g_graph.h"
#include "engine/ui/g_root.h"
#include "engine/ui/g_text_field.h"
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

// The field keeps its layout from frame to frame; the real measurer tells it when the answers
// it was laid out with no longer hold.
TEST_F(UiOverlayTest, ATextFieldIsLaidOutAgainWhenItsFamilyIsDrawnFromAnotherFile) {
    Fonts& fonts = world_.Service<Fonts>();
    ASSERT_TRUE(fonts.CjkFont().has_value()) << "install fonts-wqy-microhei";
    const FontFile cjk = *fonts.CjkFont();
    const FontFile nowhere{"/nonexistent/title.ttf", 0};
    struct Case {
        const char* family;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"Title", [&] { fonts.RegisterFamily("Title", nowhere); }},
        {"default", [&] { fonts.SetCjkFont(nowhere); }},
    };
    ui::UIStage& stage = world_.Service<ui::UIStage>();
    for (const Case& c : cases) {
        fonts.RegisterFamily("Title", cjk);
        fonts.SetCjkFont(cjk);
        stage.Config().RegisterFont(c.family, c.family);
        auto field = std::make_shared<ui::GTextField>();
        field->SetFont(c.family);
        field->SetSize(400, 100);
        field->SetText("金币 120");
        stage.Root()->AddChild(field);
        ASSERT_EQ(field->Lines().size(), 1u) << c.family;
        EXPECT_GT(field->Lines()[0].width, 0) << c.family;
        c.move();
        EXPECT_EQ(field->Lines()[0].width, 0) << c.family;  // no face: nothing to measure
        stage.Root()->RemoveChildren();
    }
}

}  // namespace
}  // namespace engine::testing
