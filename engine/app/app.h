#pragma once
// The main loop around a world: platform events, scripted input, the trace, the state dump,
// and the frame. One App plays in a window or runs headless; tests, benchmarks and players
// all go through it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/app/app_options.h"
#include "engine/app/input_script.h"
#include "engine/app/platform.h"
#include "engine/core/world.h"

namespace engine {

class Trace;

class App {
  public:
    // Without a platform the app runs headless with the options' frame length.
    explicit App(AppOptions options, std::unique_ptr<Platform> platform = nullptr);
    ~App();

    World& GetWorld() { return *world_; }
    const AppOptions& Options() const { return options_; }
    Platform& GetPlatform() { return *platform_; }

    // Hooks the game fills in: event names for the trace and for "@Event" script lines, its
    // part of the state dump, and where a UI path lies on screen for taps and strokes.
    void SetEventNames(std::function<std::string(int32_t)> nameOf,
                       std::function<std::optional<int32_t>(const std::string&)> numberOf);
    void SetStateDump(std::function<void(nlohmann::json&)> dump) { stateDump_ = std::move(dump); }
    void SetUiLocator(std::function<std::optional<ScreenRect>(const std::string&)> locate) {
        uiLocator_ = std::move(locate);
    }

    // Opens the trace and the script and loads the first scene; false when one of them fails.
    bool Start(std::string_view startScene);
    void RunFrame();
    // Start, then frames until the time or frame limit, a quit, or an interrupt; returns the exit code.
    int Run(std::string_view startScene);

    void HandleAppEvent(AppEvent event);
    // Lets go of the caches that can be rebuilt, logs how much that freed and returns it (bytes).
    size_t DropCaches();
    bool QuitRequested() const { return quit_; }
    nlohmann::json DumpState();

  private:
    bool LimitReached();
    void NoteShownFrame();
    void TraceFirstFrames();
    Vec2 ToEnginePixels(Vec2 topLeft) const;

    AppOptions options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<InputScript> script_;
    std::function<std::string(int32_t)> eventName_;
    std::function<std::optional<int32_t>(const std::string&)> eventNumber_;
    std::function<void(nlohmann::json&)> stateDump_;
    std::function<std::optional<ScreenRect>(const std::string&)> uiLocator_;
    bool quit_ = false;
    // The renderer gets ready for later frames between the first ones.
    bool warmingUp_ = true;
    // What the frame drawn last shows, and the scene whose first presented frame the trace has:
    // a new scene is always allocated while the one it replaces still lives, so the two never
    // share an address.
    ScopedFrameHook shownHook_;
    const Scene* shownScene_ = nullptr;
    const Scene* tracedScene_ = nullptr;
    std::vector<std::string> shownMarks_, takenMarks_;
};

}  // namespace engine
