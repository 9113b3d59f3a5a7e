#include "engine/app/app.h"

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/app/engine_components.h"
#include "engine/app/first_frames.h"
#include "engine/app/headless_platform.h"
#include "engine/app/preferred_languages.h"
#include "engine/app/render_setup.h"
#include "engine/app/trace.h"
#include "engine/audio/audio_output.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/system_locale.h"
#include "engine/flow/event_bus.h"
#include "engine/render/fonts.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

// After the renderer's own hook: the frame is drawn by then.
constexpr int kNoteShownFrameOrder = 1000;

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
    g_interrupted = 1;
}

}  // namespace

App::App(AppOptions options, std::unique_ptr<Platform> platform)
    : options_(std::move(options)), world_(std::make_unique<World>()), platform_(std::move(platform)) {
    if (!platform_) platform_ = std::make_unique<HeadlessPlatform>(options_.frameDt);
    RegisterEngineComponents(world_->Registry());
    world_->Data().SetPath(options_.dataDir.empty() ? DataFolder::DefaultPath(options_.dataFolderName)
                                                    : std::filesystem::path(options_.dataDir));
    if (!options_.assetsDir.empty()) world_->Resources().AddRoot(options_.assetsDir);
    auto& locale = world_->Service<SystemLocale>();
    locale.languages = PreferredLanguages();
    locale.chosen = options_.language;
    world_->Random().Seed(options_.seed ? *options_.seed : std::random_device{}());
    if (platform_->IsHeadless()) {
        const bool sized = options_.windowSizeGiven;
        world_->Input().SetScreenSize(sized ? options_.windowWidth : 1080,
                                      sized ? options_.windowHeight : 1920);
    } else if (platform_->Width() > 0 && platform_->Height() > 0) {
        // Cameras set up while the first scene loads already see the window's shape.
        world_->Input().SetScreenSize(platform_->Width(), platform_->Height());
    }
    SetUpRendering(*world_, *platform_, options_);
    world_->Service<AudioOutput>().Open(platform_->IsHeadless());
}

App::~App() {
    // The world's objects may log while they are destroyed; keep the trace until after.
    script_.reset();
    shownHook_.Reset();
    world_.reset();
    trace_.reset();
}

void App::SetEventNames(std::function<std::string(int32_t)> nameOf,
                        std::function<std::optional<int32_t>(const std::string&)> numberOf) {
    eventName_ = std::move(nameOf);
    eventNumber_ = std::move(numberOf);
}

Vec2 App::ToEnginePixels(Vec2 topLeft) const {
    return {topLeft.x, float(world_->Input().ScreenHeight()) - topLeft.y};
}

bool App::Start(std::string_view startScene) {
    if (!options_.traceFile.empty()) {
        trace_ = std::make_unique<Trace>(options_.traceFile, *world_, eventName_);
        if (!trace_->Ok()) {
            Log::Error("cannot open the trace file " + options_.traceFile);
            return false;
        }
    }
    if (!options_.inputFile.empty()) {
        std::ifstream in(options_.inputFile);
        if (!in) {
            Log::Error("cannot read the input script " + options_.inputFile);
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        ScriptHost host;
        Input& input = world_->Input();
        host.pointerDown = [this, &input](Vec2 p) { input.QueuePointerDown(ToEnginePixels(p)); };
        host.pointerMove = [this, &input](Vec2 p) { input.QueuePointerMove(ToEnginePixels(p)); };
        host.pointerUp = [this, &input](Vec2 p) { input.QueuePointerUp(ToEnginePixels(p)); };
        host.key = [&input](const std::string& name, bool down) {
            const Key key = KeyFromName(name);
            if (key == Key::Unknown)
                Log::Warning("input script: unknown key " + name);
            else
                input.QueueKey(key, down);
        };
        host.app = [this](const std::string& what) {
            if (what == "pause")
                HandleAppEvent(AppEvent::Pause);
            else if (what == "resume")
                HandleAppEvent(AppEvent::Resume);
            else if (what == "focus-lost")
                HandleAppEvent(AppEvent::FocusLost);
            else if (what == "focus-gained")
                HandleAppEvent(AppEvent::FocusGained);
            else if (what == "low-memory")
                HandleAppEvent(AppEvent::LowMemory);
            else if (what == "quit")
                HandleAppEvent(AppEvent::Quit);
            else if (what == "kill")
                // As the system kills an app in the background: no quit, no save, no flush.
                std::raise(SIGKILL);
            else
                Log::Warning("input script: unknown app event " + what);
        };
        host.window = [this](int width, int height) {
            // Headless, or a window that cannot change: the engine alone takes the new shape.
            if (!platform_->Resize(width, height)) world_->Input().SetScreenSize(width, height);
            Log::Info("window " + std::to_string(width) + "x" + std::to_string(height));
        };
        host.locateUi = [this](const std::string& path) -> std::optional<ScreenRect> {
            if (!uiLocator_) return std::nullopt;
            return uiLocator_(path);
        };
        host.eventNumber = [this](const std::string& name) -> std::optional<int> {
            if (!eventNumber_) return std::nullopt;
            return eventNumber_(name);
        };
        script_ = std::make_unique<InputScript>(ParseInputScript(text.str()), std::move(host));
    }
    if (trace_ && !platform_->IsHeadless())
        shownHook_ = ScopedFrameHook(*world_, FrameStep::Render, kNoteShownFrameOrder, "first frames",
                                     [this] { NoteShownFrame(); });
    world_->Service<EventBus>().SetSendObserver([this](int32_t id, const EventArgs& args) {
        if (trace_) trace_->OnEvent(id, args);
        if (script_) script_->OnEvent(id, world_->Time().RealtimeSinceStartup());
    });
    const std::string scene(options_.scene.empty() ? startScene : std::string_view(options_.scene));
    if (!world_->LoadScene(scene)) {
        Log::Error("cannot load the start scene " + scene);
        return false;
    }
    // An empty world would run to its limit and exit as if all went well. A prefab named as
    // the scene, or a scene whose every object failed to build, ends up here.
    if (world_->ActiveScene().RootCount() == 0) {
        Log::Error("the start scene " + scene +
                   " has no objects (is it a prefab, or did every object fail?)");
        return false;
    }
    return true;
}

void App::HandleAppEvent(AppEvent event) {
    switch (event) {
        case AppEvent::None:
            break;
        case AppEvent::Pause:
            world_->BroadcastPause(true);
            break;
        case AppEvent::Resume:
            world_->BroadcastPause(false);
            break;
        case AppEvent::FocusLost:
            world_->BroadcastFocus(false);
            break;
        case AppEvent::FocusGained:
            world_->BroadcastFocus(true);
            break;
        case AppEvent::LowMemory:
            DropCaches();
            break;
        case AppEvent::Quit:
            if (!quit_) world_->BroadcastQuit();
            quit_ = true;
            break;
    }
}

size_t App::DropCaches() {
    // Only what can be made again: decoded pictures and rasterized texts that nothing shows.
    const size_t pictures = Pictures::DropUnused(*world_);
    size_t texts = 0;
    if (auto* fonts = world_->FindService<Fonts>()) texts = fonts->DropUnusedTexts();
    const auto kib = [](size_t bytes) { return std::to_string((bytes + 1023) / 1024); };
    Log::Info("low memory: freed " + kib(pictures + texts) + " KiB (decoded pictures " + kib(pictures) +
              " KiB, rasterized texts " + kib(texts) + " KiB)");
    return pictures + texts;
}

void App::RunFrame() {
    if (script_) script_->Update(world_->Time().RealtimeSinceStartup());
    platform_->PollInput(world_->Input());
    world_->Input().BeginFrame();
    for (AppEvent e = platform_->NextAppEvent(); e != AppEvent::None; e = platform_->NextAppEvent())
        HandleAppEvent(e);
    if (g_interrupted || world_->QuitRequested()) HandleAppEvent(AppEvent::Quit);
    if (quit_) return;
    double delta = platform_->FrameDelta();
    if (options_.frameDtGiven) delta = options_.frameDt;
    world_->Tick(delta);
    platform_->Present();
    if (trace_ && !platform_->IsHeadless()) TraceFirstFrames();
    // After the first frame is out, not before it: the frames that follow (the start-up wait's)
    // show nothing new and have time to spare.
    if (warmingUp_) warmingUp_ = world_->Service<RenderSystem>().Backend().WarmUp();
}

void App::NoteShownFrame() {
    // What this frame's drawing shows: a scene swapped in after it, at the frame's end, is first
    // seen in the next one.
    shownScene_ = &world_->ActiveScene();
    if (auto* marks = world_->FindService<FirstFrameMarks>(); marks && !marks->Empty()) {
        marks->TakeInto(takenMarks_);
        for (std::string& what : takenMarks_)
            shownMarks_.push_back(std::move(what));
    }
}

void App::TraceFirstFrames() {
    if (shownScene_ == tracedScene_ && shownMarks_.empty()) return;
    const double since = SecondsSinceProgramStart();
    if (shownScene_ != tracedScene_) {
        tracedScene_ = shownScene_;
        if (shownScene_) trace_->OnFirstFrame("scene " + shownScene_->Name(), since);
    }
    for (const std::string& what : shownMarks_)
        trace_->OnFirstFrame(what, since);
    shownMarks_.clear();
}

bool App::LimitReached() {
    if (options_.frames && world_->Time().FrameCount() >= *options_.frames) return true;
    // Half a frame of slack: the frame that lands on the limit is the last one.
    if (options_.seconds && world_->Time().RealtimeSinceStartup() + 1e-6 >= *options_.seconds) return true;
    return false;
}

nlohmann::json App::DumpState() {
    nlohmann::json state = nlohmann::json::object();
    if (stateDump_) stateDump_(state);
    state["timeScale"] = world_->Time().TimeScale();
    return state;
}

int App::Run(std::string_view startScene) {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // Under a file-size limit (ulimit -f) any write past it would kill the game; ignored, the
    // write fails with EFBIG instead, and a save keeps the previous file as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!Start(startScene)) return 1;
    // Reaching a time or frame limit ends the run as if the process were stopped, not closed:
    // only a quit (window closed, host request, interrupt, scripted "app quit") saves.
    // A screenshot at 0 s ends the run at its very start; the frame it asks for is still owed.
    bool firstFrameOwed = !options_.screenshotFile.empty();
    while (!quit_ && !world_->Failed() && (firstFrameOwed || !LimitReached())) {
        RunFrame();
        firstFrameOwed = false;
    }
    if (!options_.dumpStateFile.empty()) {
        std::ofstream out(options_.dumpStateFile);
        out << DumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        if (!out) {
            Log::Error("cannot write the state dump " + options_.dumpStateFile);
            return 1;
        }
    }
    return world_->Failed() ? 1 : 0;
}

}  // namespace engine
