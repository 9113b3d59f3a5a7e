// The SDL platform's translation of SDL events into engine input and app events. Events are
// pushed into SDL's own queue, as the window system would deliver them.
#include "engine/app/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/input.h"

namespace engine {
namespace {

// Owns a 200 x 400 platform and the Input it fills. A test pushes events, calls Frame to have them
// translated, then reads input_ or AppEvents.
class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This has to come before Create, because SDL reads the variable when its video starts. A
        // driver or display already chosen by the environment is kept.
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AppOptions options;
        options.windowWidth = 200;
        options.windowHeight = 400;
        std::string error;
        platform_ = SdlPlatform::Create(options, &error);
        ASSERT_NE(platform_, nullptr) << error;
        platform_->PollInput(input_);  // drains whatever the window system said at start
        // App events wait in a queue of their own, so it is emptied too; otherwise a focus event
        // from start-up could show up in a test's list.
        while (platform_->NextAppEvent() != AppEvent::None) {
        }
        input_.BeginFrame();
    }

    // SDL_PushEvent returns 1 when queued, 0 when filtered out and a negative number on error. SDL
    // copies the event, so a local one is enough. A failed ASSERT leaves only this helper, and the
    // test goes on.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Fills the button part of the event, so it suits presses and releases but not motion. Passing
    // SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made from a touch.
    void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        Push(e);
    }
    // Finger positions are fractions of the window, 0 to 1, with y counted downwards from the top.
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void PushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    void PushWindow(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        Push(e);
    }
    // Polling comes first so that BeginFrame turns what was just pushed into this frame's down,
    // held and up states.
    void Frame() {
        platform_->PollInput(input_);
        input_.BeginFrame();
    }
    // Takes events out until None, so a second call returns only what arrived since.
    std::vector<AppEvent> AppEvents() {
        std::vector<AppEvent> out;
        for (AppEvent e = platform_->NextAppEvent(); e != AppEvent::None; e = platform_->NextAppEvent())
            out.push_back(e);
        return out;
    }

    std::unique_ptr<SdlPlatform> platform_;
    Input input_;
};

TEST_F(SdlPlatformTest, WindowIsPortraitAndSetsTheScreenSize) {
    EXPECT_EQ(platform_->Width(), 200);
    EXPECT_EQ(platform_->Height(), 400);
    EXPECT_EQ(input_.ScreenWidth(), 200);
    EXPECT_EQ(input_.ScreenHeight(), 400);
    EXPECT_FALSE(platform_->IsHeadless());
}

TEST_F(SdlPlatformTest, MouseIsThePointerCountedFromTheBottomLeft) {
    PushMouse(SDL_MOUSEBUTTONDOWN, 10, 30);
    Frame();
    EXPECT_TRUE(input_.PointerDown());
    // SDL counts y from the top, the engine from the bottom: 400 - 30 = 370.
    EXPECT_EQ(input_.PointerPosition(), Vec2(10, 370));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 50;
    move.motion.y = 100;
    Push(move);
    Frame();
    EXPECT_TRUE(input_.PointerHeld());
    EXPECT_EQ(input_.PointerPosition(), Vec2(50, 300));
    PushMouse(SDL_MOUSEBUTTONUP, 50, 100);
    Frame();
    EXPECT_TRUE(input_.PointerUp());
}

TEST_F(SdlPlatformTest, TouchesMoveThePointerOnceNotTwice) {
    // SDL also reports a touch as a mouse event; only the touch counts.
    PushFinger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    PushMouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID);
    PushFinger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
    Frame();
    EXPECT_TRUE(input_.PointerDown());
    // Finger 7 alone decides: 0.5 * 200 = 100 and 400 - 0.25 * 400 = 300. The mouse copy at (1, 1)
    // would have given (1, 399).
    EXPECT_EQ(input_.PointerPosition(), Vec2(100, 300));
    PushFinger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    PushFinger(SDL_FINGERMOTION, 7, 0.25f, 0.5f);
    Frame();
    EXPECT_EQ(input_.PointerPosition(), Vec2(50, 200));
    // Lifting the ignored finger must not release the pointer that finger 7 still holds.
    PushFinger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    Frame();
    EXPECT_TRUE(input_.PointerHeld());
    PushFinger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    Frame();
    EXPECT_TRUE(input_.PointerUp());
}

TEST_F(SdlPlatformTest, KeysAAndEscapeReachTheKeyInputWithoutRepeats) {
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDLK_q);
    Frame();
    EXPECT_TRUE(input_.KeyDown(Key::A));
    EXPECT_TRUE(input_.KeyDown(Key::Escape));
    // An auto-repeat keeps the key held but must not count as a new press.
    PushKey(SDL_KEYDOWN, SDLK_a, /*repeat=*/true);
    Frame();
    EXPECT_FALSE(input_.KeyDown(Key::A));
    EXPECT_TRUE(input_.KeyHeld(Key::A));
    PushKey(SDL_KEYUP, SDLK_a);
    Frame();
    EXPECT_TRUE(input_.KeyUp(Key::A));
}

TEST_F(SdlPlatformTest, FocusMinimiseAndQuitBecomeAppEvents) {
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    PushWindow(SDL_WINDOWEVENT_MINIMIZED);  // said twice, paused once
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    PushWindow(SDL_WINDOWEVENT_RESTORED);  // restoring an unminimised window is no resume
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    // Seven events go in and five come out, in the order pushed: the second minimise and the
    // second restore add nothing.
    EXPECT_EQ(AppEvents(), (std::vector<AppEvent>{AppEvent::FocusLost, AppEvent::Pause, AppEvent::Resume,
                                                  AppEvent::FocusGained, AppEvent::Quit}));
}

TEST_F(SdlPlatformTest, FramesArePacedAndMeasuredInRealTime) {
    // The first call's result is dropped; it only sets the point from which the next one measures.
    platform_->FrameDelta();
    for (int i = 0; i < 3; ++i)
        platform_->Present();
    const double delta = platform_->FrameDelta();
    // Three presents at the refresh rate (60 Hz unless the display says otherwise).
    EXPECT_GT(delta, 0.02);
    // Three frames at 60 Hz take about 0.05 s. The wide limits leave room for a faster display,
    // such as 0.025 s at 120 Hz, and for a busy machine.
    EXPECT_LT(delta, 1.0);
}

}  // namespace
}  // namespace engine
