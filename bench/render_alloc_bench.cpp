// Heap allocations in a drawn frame of the game's own scenes, through OpenGL (Mesa's software
// renderer on SDL's offscreen driver where there is no display): gathering the views, the UI's
// draw list, the 2D batch and the text. Once a scene runs, a drawn frame should allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bench/support/counting_allocator.h"
#include "engine/app/app.h"
#include "engine/app/open_platform.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "game/boot/bootstrap.h"
#include "game/core/game_mgr.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

bool Racing() {
    game::GameMgr* mgr = game::GameMgr::Instance();
    return mgr && mgr->IsMatching();
}

// A scene of the game drawn for real; `race`: the start scene played by the bot into a race.
void BM_DrawnFrameAllocations(benchmark::State& state, const char* scene, bool race) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::AppOptions options;
    options.scene = scene;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.windowSizeGiven = true;
    options.seed = 3;
    options.bot = race;
    const auto data =
        std::filesystem::temp_directory_path() / ("legrace-render-alloc-bench-" + std::to_string(getpid()));
    options.dataDir = data.string();
    engine::OpenedPlatform opened = engine::OpenPlatform(options);
    if (!opened.ok || !opened.platform) {
        state.SkipWithError(("no window: " + opened.error).c_str());
        return;
    }
    {
        engine::App app(options, std::move(opened.platform));
        engine::World& world = app.GetWorld();
        world.Resources().AddRoot(LEGRACE_ASSETS_DIR);
        world.Resources().AddRoot(LEGRACE_GENERATED_DIR);
        game::InstallGame(app);
        if (!app.Start(scene)) {
            state.SkipWithError("the scene does not load");
            return;
        }
        engine::RenderSystem& system = world.Service<engine::RenderSystem>();
        auto step = [&] {
            world.Input().BeginFrame();
            world.Tick(1.0 / 60.0);
        };
        if (race) {
            for (long frames = 0; !Racing() && frames < 60 * 60; ++frames)
                app.RunFrame();
            for (int i = 0; i < 60 && Racing(); ++i)
                step();
            if (!Racing()) {
                state.SkipWithError("no race started");
                return;
            }
        } else {
            // The start-up wait and the entry animations, and the caches' first fill.
            while (world.Time().RealtimeSinceStartup() < 3.0)
                app.RunFrame();
        }
        // RENDER_ALLOC_TRACE=N prints the stack of every allocation in the first N counted frames (1 when
        // not a number); most frames allocate nothing, so one frame may show none.
        long traceFrames = 0;
        if (const char* trace = std::getenv("RENDER_ALLOC_TRACE"))
            traceFrames = std::max(1L, std::atol(trace));
        long allocations = 0, frames = 0;
        for (auto _ : state) {
            if (race && !Racing()) {
                state.SkipWithError("the race ended before the frames were counted");
                break;
            }
            const long before = bench::gAllocations.load(std::memory_order_relaxed);
            bench::gTracing = frames < traceFrames;
            step();
            bench::gTracing = false;
            allocations += bench::gAllocations.load(std::memory_order_relaxed) - before;
            ++frames;
        }
        state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
        state.counters["draws"] = system.LastStats().drawCalls;
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
// A fixed count of frames keeps a race's repetitions inside one race.
BENCHMARK_CAPTURE(BM_DrawnFrameAllocations, HomePreview, "HomePreview", false)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrameAllocations, RacePreview, "RacePreview", false)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrameAllocations, SkinGallery, "SkinGallery", false)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrameAllocations, Race, game::kStartScene, true)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

}  // namespace
