// A real window on an X display (run under xvfb-run): it opens at its size, draws, and the
// window system's pointer and keys reach the engine's input.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/sdl_platform.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

// Runs a command through the shell and returns what it printed to standard output, less trailing
// newlines and spaces, so the result can be pasted into another command. It blocks until the
// command ends. A pipe that does not open gives an empty string, and the exit status is not looked
// at.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer;
        while (fgets(buffer.data(), int(buffer.size()), pipe))
            out += buffer.data();
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        AppOptions options;
        options.windowWidth = 200;
        options.windowHeight = 400;
        options.windowTitle = "Window Test";  // what xdotool finds it by
        std::string error;
        platform_ = SdlPlatform::Create(options, &error);
        ASSERT_NE(platform_, nullptr) << error;
        // Shell blocks this thread, so no window events are handled during the search below; these
        // frames let the window appear first.
        for (int i = 0; i < 10; ++i)
            Pump();
        // The anchors match the whole title, and head keeps a single id, since window_ is pasted
        // into later commands.
        window_ = Shell("xdotool search --sync --onlyvisible --name '^Window Test$' | head -n 1");
        ASSERT_FALSE(window_.empty());
    }
    // One frame of the window's life: events in, the picture out.
    void Pump() {
        platform_->PollInput(world_.Input());
        world_.Input().BeginFrame();
        // Application events are drained and dropped, so none pile up between frames.
        while (platform_->NextAppEvent() != AppEvent::None) {
        }
        platform_->Present();
    }
    // Pumps until `seen` holds or a second has passed.
    template <class F>
    bool PumpUntil(F seen) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            // Asked after every single frame, so a state that lasts one frame, such as
            // PointerDown, is not missed.
            if (seen()) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the platform goes before the world.
    World world_;
    std::unique_ptr<SdlPlatform> platform_;
    std::string window_;
};

TEST_F(WindowTest, OpensPortraitOnTheDisplayAndDraws) {
    EXPECT_EQ(platform_->VideoDriver(), "x11");
    const std::string geometry = Shell("xdotool getwindowgeometry " + window_);
    EXPECT_NE(geometry.find("200x400"), std::string::npos) << geometry;

    RegisterRenderComponents(world_.Registry());
    world_.Input().SetScreenSize(200, 400);
    RenderSystem& renderer = world_.Service<RenderSystem>();
    renderer.SetBackend(CreateGlBackend());
    // The destructor also runs when a failed ASSERT returns early, so the back end is released
    // while platform_ is still alive.
    struct DropBackend {
        RenderSystem& r;
        ~DropBackend() { r.SetBackend(nullptr); }
    } dropBackend{renderer};
    ASSERT_TRUE(renderer.Backend().Draws());
    SceneObject* cam = world_.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -5});
    cam->AddComponent<Camera>()->backgroundColor = Color(0, 0, 1);
    auto* box = world_.CreateObject("Box")->AddComponent<MeshRenderer>();
    box->color = Color(1, 0, 0);
    // Unlit, so that the exact colour comparison below holds.
    box->lit = false;
    renderer.RenderFrame();
    platform_->Present();
    auto frame = renderer.Capture();
    ASSERT_NE(frame, nullptr);
    // The middle of the 200 x 400 frame, where the camera looks straight at the box at the origin;
    // (5, 5) is a corner showing only background.
    EXPECT_EQ(frame->PixelAt(100, 200), Color(1, 0, 0));
    EXPECT_EQ(frame->PixelAt(5, 5), Color(0, 0, 1));
}

TEST_F(WindowTest, PointerAndKeysFromTheWindowSystemReachTheInput) {
    Input& input = world_.Input();
    Shell("xdotool mousemove --window " + window_ + " 20 30 mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return input.PointerDown(); }));
    // xdotool counts y down from the window's top and Input counts up from the bottom: 400 - 30 =
    // 370. Likewise 100 becomes 300 below.
    EXPECT_EQ(input.PointerPosition(), Vec2(20, 370));
    Shell("xdotool mousemove --window " + window_ + " 60 100");
    ASSERT_TRUE(PumpUntil([&] { return input.PointerPosition() == Vec2(60, 300); }));
    Shell("xdotool mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return input.PointerUp(); }));

    Shell("xdotool key a");
    // The press and the release are both sent before Shell returns and may arrive in one frame, so
    // either one counts.
    EXPECT_TRUE(PumpUntil([&] { return input.KeyDown(Key::A) || input.KeyUp(Key::A); }));
    Shell("xdotool key Escape");
    EXPECT_TRUE(PumpUntil([&] { return input.KeyDown(Key::Escape) || input.KeyUp(Key::Escape); }));
}

}  // namespace
}  // namespace engine
