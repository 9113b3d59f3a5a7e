// The back end's warm-up between frames: it draws off the screen, so the frame on the screen and
// the frames after it are what they would have been without it.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

class WarmUpTest : public testing::GlRenderFixture {};

TEST_F(WarmUpTest, RunsItsStepsOffTheScreenAndThenStops) {
    Add<Camera>("Camera", {0, 0, -10})->backgroundColor = Color(0.2f, 0.5f, 0.9f);
    Add<MeshRenderer>("Box")->color = Color(1, 0, 0);
    const auto before = Frame();
    ASSERT_NE(before, nullptr);

    int steps = 0;
    while (renderer_->Backend().WarmUp() && steps < 100)
        ++steps;
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 100);
    EXPECT_FALSE(renderer_->Backend().WarmUp());  // done for good

    // The last frame is still there to read back, and the next one is drawn the same.
    const auto kept = renderer_->Capture();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Width(), kWidth);
    EXPECT_EQ(kept->Height(), kHeight);
    EXPECT_EQ(kept->Rgba(), before->Rgba());
    const auto after = Frame();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Rgba(), before->Rgba());
}

}  // namespace
}  // namespace engine
