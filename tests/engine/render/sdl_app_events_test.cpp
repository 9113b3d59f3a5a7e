// A real window's touches and the app's life cycle, through the whole loop: SDL events are
// pushed into SDL's own queue, as a phone's system would deliver them, and the app runs frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/log.h"
#include "engine/render/fonts.h"
#include "engine/ui/g_button.h"
#include "engine/ui/ui_stage.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

constexpr int kWidth = 200, kHeight = 400;

class SdlAppEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // the app opens sound; no device is needed
        AppOptions options;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.dataDir = ::testing::TempDir() + "/legrace-sdl-app-events";
        std::string error;
        auto platform = SdlPlatform::Create(options, &error);
        ASSERT_NE(platform, nullptr) << error;
        app_ = std::make_unique<App>(options, std::move(platform));
        probe_ = app_->GetWorld().CreateObject("probe")->AddComponent<testing::Probe>("probe");
        Frame();  // whatever the window system said at the start
        probe_->pauses.clear();
        probe_->focuses.clear();
        logListener_ = Log::Subscribe([this](const LogMessage& m) { logged_.push_back(m.text); });
    }
    void TearDown() override { Log::Unsubscribe(logListener_); }

    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushType(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        Push(e);
    }
    // x and y are window pixels, as a finger's place in the window.
    void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x / kWidth;
        e.tfinger.y = y / kHeight;
        Push(e);
    }
    void Frame() { app_->RunFrame(); }

    // A button on the UI root at (20, 20)-(100, 60), counting its clicks.
    ui::GButton* AddButton() {
        auto& stage = app_->GetWorld().Service<ui::UIStage>();
        auto button = std::make_shared<ui::GButton>();
        button->SetXY(20, 20);
        button->SetSize(80, 40);
        button->OnClick().Add([this](ui::EventContext&) { ++clicks_; });
        return static_cast<ui::GButton*>(stage.Root()->AddChild(button));
    }

    std::unique_ptr<App> app_;
    testing::Probe* probe_ = nullptr;
    int clicks_ = 0;
    int logListener_ = 0;
    std::vector<std::string> logged_;
};

TEST_F(SdlAppEventsTest, AFingerTapsAButtonAndASecondFingerTapsNothing) {
    AddButton();
    // One finger, down and up on the button.
    PushFinger(SDL_FINGERDOWN, 1, 50, 40);
    Frame();
    PushFinger(SDL_FINGERUP, 1, 50, 40);
    Frame();
    EXPECT_EQ(clicks_, 1);

    // A finger held elsewhere while a second one taps the button: no click, and the first
    // finger's own lift elsewhere clicks nothing either.
    PushFinger(SDL_FINGERDOWN, 1, 150, 300);
    Frame();
    PushFinger(SDL_FINGERDOWN, 2, 50, 40);
    Frame();
    PushFinger(SDL_FINGERUP, 2, 50, 40);
    Frame();
    PushFinger(SDL_FINGERUP, 1, 150, 300);
    Frame();
    EXPECT_EQ(clicks_, 1);
}

TEST_F(SdlAppEventsTest, ASecondFingerNeitherBreaksNorBendsAStroke) {
    Input& input = app_->GetWorld().Input();
    std::vector<Vec2> stroke;
    int downs = 0, ups = 0;
    const auto frame = [&] {
        Frame();
        downs += input.PointerDown();
        ups += input.PointerUp();
        if (input.PointerHeld()) stroke.push_back(input.PointerPosition());
    };
    PushFinger(SDL_FINGERDOWN, 5, 20, 200);
    frame();
    PushFinger(SDL_FINGERMOTION, 5, 60, 200);
    frame();
    PushFinger(SDL_FINGERDOWN, 6, 180, 20);  // lands mid-stroke
    frame();
    PushFinger(SDL_FINGERMOTION, 6, 170, 30);
    PushFinger(SDL_FINGERMOTION, 5, 100, 200);
    frame();
    PushFinger(SDL_FINGERUP, 6, 170, 30);  // and lifts before the stroke ends
    frame();
    PushFinger(SDL_FINGERMOTION, 5, 140, 200);
    frame();
    PushFinger(SDL_FINGERUP, 5, 140, 200);
    frame();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    // Every point of the stroke is the first finger's, on its row (engine rows count up).
    ASSERT_FALSE(stroke.empty());
    for (Vec2 p : stroke)
        EXPECT_FLOAT_EQ(p.y, float(kHeight - 200)) << p.x;
    EXPECT_FLOAT_EQ(stroke.back().x, 140);
    EXPECT_FLOAT_EQ(input.PointerPosition().x, 140);
}

TEST_F(SdlAppEventsTest, TheLifeCycleReachesThePauseFocusAndQuitCallbacks) {
    // The background loses the focus too, even when the window system does not say so.
    PushType(SDL_APP_WILLENTERBACKGROUND);
    PushType(SDL_APP_DIDENTERBACKGROUND);
    Frame();
    EXPECT_EQ(probe_->focuses, (std::vector<bool>{false}));
    EXPECT_EQ(probe_->pauses, (std::vector<bool>{true}));

    // The window's own focus notice, when it comes too, is not told twice.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    PushType(SDL_APP_WILLENTERFOREGROUND);
    PushType(SDL_APP_DIDENTERFOREGROUND);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    Frame();
    EXPECT_EQ(probe_->focuses, (std::vector<bool>{false, true}));
    EXPECT_EQ(probe_->pauses, (std::vector<bool>{true, false}));

    // Minimised while in the background: one pause, one resume when both are over.
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Push(window);
    PushType(SDL_APP_WILLENTERBACKGROUND);
    window.window.event = SDL_WINDOWEVENT_RESTORED;
    Push(window);
    Frame();
    EXPECT_EQ(probe_->pauses, (std::vector<bool>{true, false, true}));
    PushType(SDL_APP_DIDENTERFOREGROUND);
    Frame();
    EXPECT_EQ(probe_->pauses, (std::vector<bool>{true, false, true, false}));

    EXPECT_FALSE(probe_->quit);
    PushType(SDL_APP_TERMINATING);
    Frame();
    EXPECT_TRUE(probe_->quit);
    EXPECT_TRUE(app_->QuitRequested());
}

TEST_F(SdlAppEventsTest, LowMemoryDropsTheTextsNothingShowsAndSaysHowMuch) {
    auto& fonts = app_->GetWorld().Service<Fonts>();
    if (!fonts.CjkFont()) GTEST_SKIP() << "no CJK font on this machine";
    TextStyle style;
    style.size = 40;
    auto shown = fonts.Rasterize("shown", style);
    ASSERT_NE(fonts.Rasterize("dropped", style), nullptr);
    ASSERT_EQ(fonts.CachedTextCount(), 2u);

    PushType(SDL_APP_LOWMEMORY);
    Frame();
    // The text still held stays; the other goes and is drawn again when asked for.
    EXPECT_EQ(fonts.CachedTextCount(), 1u);
    EXPECT_EQ(fonts.Rasterize("shown", style), shown);
    bool said = false;
    for (const std::string& line : logged_)
        said |= line.rfind("low memory: freed ", 0) == 0 &&
                line.find("rasterized texts 0 KiB") == std::string::npos;
    EXPECT_TRUE(said) << "no line telling what the low-memory notice freed";
}

}  // namespace
}  // namespace engine
