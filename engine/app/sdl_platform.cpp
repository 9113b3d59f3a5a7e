#include "engine/app/sdl_platform.h"

#include <algorithm>

#include <SDL.h>

#include <deque>
#include <utility>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"

namespace engine {

struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string driver;
    std::string glDescription;
    bool vsync = false;
    double framePeriod = 1.0 / 60.0;
    Uint64 lastDelta = 0;
    Uint64 lastPresent = 0;
    std::deque<AppEvent> appEvents;
    // A phone sends the app to the background and the window loses its focus, in either order
    // or only one of them; each change is told once.
    bool minimised = false, background = false, focused = true;
    // Means something only while fingerDown is set; the old id stays here after the finger lifts.
    SDL_FingerID primaryFinger = 0;
    bool fingerDown = false;
    bool sizeKnown = false;

    void Hide(bool& why) {
        if (!minimised && !background) appEvents.push_back(AppEvent::Pause);
        why = true;
    }
    void Show(bool& why) {
        if (!why) return;
        why = false;
        if (!minimised && !background) appEvents.push_back(AppEvent::Resume);
    }
    void Focus(bool on) {
        if (focused == on) return;
        focused = on;
        appEvents.push_back(on ? AppEvent::FocusGained : AppEvent::FocusLost);
    }

    ~Impl() {
        // The context goes before the window it was made for.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // SDL's video stays up for the process (see Create): closing and reopening it reloads
        // the GL driver, which leaks on every reload.
    }

    // The counter is unsigned, so `from` must not be later than `to`: the difference would wrap to
    // a huge time.
    double Seconds(Uint64 from, Uint64 to) const {
        return double(to - from) / double(SDL_GetPerformanceFrequency());
    }

    // Window points to engine pixels: the drawable may be denser than the window, and the
    // engine counts rows from the bottom.
    Vec2 ToPixels(float x, float y) const {
        // With a 540x960 window and a 1080x1920 drawable, a click at (100,200) scales by 2 and
        // flips to (200,1520). The sizes are asked afresh for each event, so a resize needs no
        // bookkeeping here.
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        const float sx = float(dw) / float(ww > 0 ? ww : 1), sy = float(dh) / float(wh > 0 ? wh : 1);
        return {x * sx, float(dh) - y * sy};
    }
    // SDL gives touches as fractions of the window, so the drawable's size is enough: (0.5,0.25)
    // on 1080x1920 becomes (540,1440).
    Vec2 FingerToPixels(float nx, float ny) const {
        int dw = 1, dh = 1;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return {nx * float(dw), float(dh) - ny * float(dh)};
    }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {}
SdlPlatform::~SdlPlatform() = default;

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const AppOptions& options, std::string* error,
                                                 const char* videoDriver) {
    auto fail = [&](std::string why) -> std::unique_ptr<SdlPlatform> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (videoDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriver);
    // The pointer follows touches as they come and the mouse as it comes: SDL's copies of one as
    // the other are turned off, so that nothing is seen twice (the copies it still makes of
    // touches as mouse events are dropped by their mouse id below).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(SDL_GetError());
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
    Impl& p = *platform->impl_;
    p.driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
    // Without a display SDL quietly settles for a driver that shows nothing; a player would
    // see no window at all, so only a driver asked for by name may be one of those.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((!asked || !*asked) && (p.driver == "offscreen" || p.driver == "dummy" || p.driver == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);  // so that a driver asked for next can start
        return fail("no display (SDL found only its " + p.driver + " video driver)");
    }

    struct Profile {
        int mask, major, minor;
    };
    // The GL driver stays loaded for the whole process once loaded: drivers leak a little at
    // every load and unload, and leak checkers cannot name code that is gone.
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    std::vector<Profile> profiles = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
    // LEGRACE_GLES=1 asks for the phone's kind of context on a desktop, to try its shaders.
    if (const char* es = SDL_getenv("LEGRACE_GLES"); es && SDL_atoi(es) != 0)
        std::swap(profiles[0], profiles[1]);
    std::string lastError;
    for (const Profile& profile : profiles) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile.mask);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, profile.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, profile.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The renderer draws into its own target with its own depth buffer.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        p.window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, options.windowWidth, options.windowHeight,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!p.window) {
            lastError = SDL_GetError();
            continue;
        }
        p.context = SDL_GL_CreateContext(p.window);
        if (p.context) break;
        lastError = SDL_GetError();
        SDL_DestroyWindow(p.window);
        p.window = nullptr;
    }
    if (!p.context) return fail("no OpenGL 3.3 or OpenGL ES 3.0 context: " + lastError);
    SDL_GL_MakeCurrent(p.window, p.context);
    p.vsync = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(p.window, &mode) == 0 && mode.refresh_rate > 0)
        p.framePeriod = 1.0 / mode.refresh_rate;
    p.lastDelta = p.lastPresent = SDL_GetPerformanceCounter();
    Log::Info("window " + std::to_string(options.windowWidth) + "x" + std::to_string(options.windowHeight) +
              " on SDL's " + p.driver + " video driver" + (p.vsync ? ", vsync" : ", no vsync"));
    return platform;
}

void SdlPlatform::PollInput(Input& input) {
    Impl& p = *impl_;
    if (!p.sizeKnown) {
        p.sizeKnown = true;
        input.SetScreenSize(Width(), Height());
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                p.appEvents.push_back(AppEvent::Quit);
                break;
            // Going to the background loses the focus too (a phone may not say so), which
            // pauses a race; coming back resumes, and gives the focus back.
            case SDL_APP_WILLENTERBACKGROUND:
                p.Focus(false);
                p.Hide(p.background);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                p.Show(p.background);
                if (!p.minimised) p.Focus(true);
                break;
            case SDL_APP_LOWMEMORY:
                p.appEvents.push_back(AppEvent::LowMemory);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        p.Focus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        p.Focus(true);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        p.Hide(p.minimised);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        p.Show(p.minimised);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        input.SetScreenSize(Width(), Height());
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.QueuePointerDown(p.ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    input.QueuePointerUp(p.ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    input.QueuePointerMove(p.ToPixels(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
                // The first finger down is the pointer until it lifts; others are ignored.
                if (!p.fingerDown) {
                    p.fingerDown = true;
                    p.primaryFinger = e.tfinger.fingerId;
                    input.QueuePointerDown(p.FingerToPixels(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (p.fingerDown && e.tfinger.fingerId == p.primaryFinger)
                    input.QueuePointerMove(p.FingerToPixels(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (p.fingerDown && e.tfinger.fingerId == p.primaryFinger) {
                    p.fingerDown = false;
                    input.QueuePointerUp(p.FingerToPixels(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                Key key = Key::Unknown;
                switch (e.key.keysym.sym) {
                    case SDLK_a:
                        key = Key::A;
                        break;
                    case SDLK_ESCAPE:
                        key = Key::Escape;
                        break;
                    case SDLK_AC_BACK:
                        key = Key::Back;
                        break;
                    case SDLK_SPACE:
                        key = Key::Space;
                        break;
                    case SDLK_RETURN:
                        key = Key::Enter;
                        break;
                    default:
                        break;
                }
                if (key != Key::Unknown) input.QueueKey(key, e.type == SDL_KEYDOWN);
                break;
            }
            default:
                break;
        }
    }
}

// Gives one event per call, oldest first, so the caller repeats until None. New ones arrive only
// through PollInput.
AppEvent SdlPlatform::NextAppEvent() {
    if (impl_->appEvents.empty()) return AppEvent::None;
    const AppEvent e = impl_->appEvents.front();
    impl_->appEvents.pop_front();
    return e;
}

// Each call restarts the measure, so a second call within a frame would shorten that frame's time.
// The value is not capped: after a long stall it is just as long.
double SdlPlatform::FrameDelta() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double delta = impl_->Seconds(impl_->lastDelta, now);
    impl_->lastDelta = now;
    return delta;
}

void SdlPlatform::Present() {
    Impl& p = *impl_;
    SDL_GL_SwapWindow(p.window);
    // Without a display to wait for (or where vsync is ignored), wait out the rest of the
    // refresh period, so that a window never spins the machine's cores.
    const double elapsed = p.Seconds(p.lastPresent, SDL_GetPerformanceCounter());
    // Time spent in the swap counts, so a working vsync leaves little to wait. The cast drops part
    // milliseconds: at 60 Hz with 10 ms gone, 6.67 ms remain and the delay asked for is 6.
    if (elapsed < p.framePeriod) SDL_Delay(Uint32((p.framePeriod - elapsed) * 1000.0));
    // Taken after the wait, so the next call measures from the end of this frame.
    p.lastPresent = SDL_GetPerformanceCounter();
}

std::string SdlPlatform::Describe() const {
    // The size is the drawable's at the time of the call, not the one asked for at the start.
    return "SDL " + impl_->driver + " window " + std::to_string(Width()) + "x" + std::to_string(Height());
}

int SdlPlatform::Width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}
int SdlPlatform::Height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}
bool SdlPlatform::Resize(int width, int height) {
    if (!impl_->window || width <= 0 || height <= 0) return false;
    // Window points: on a dense display the drawable grows by the same ratio.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const float sx = float(ww) / float(std::max(1, Width())), sy = float(wh) / float(std::max(1, Height()));
    SDL_SetWindowSize(impl_->window, std::max(1, int(float(width) * sx + 0.5f)),
                      std::max(1, int(float(height) * sy + 0.5f)));
    // The size-changed event follows; the next frame already sees the new size either way.
    impl_->sizeKnown = false;
    return true;
}

const std::string& SdlPlatform::VideoDriver() const {
    return impl_->driver;
}
bool SdlPlatform::HasVsync() const {
    return impl_->vsync;
}

}  // namespace engine
