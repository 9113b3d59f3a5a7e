// Heap allocations in a drawn frame of the game's own scenes, through OpenGL (Mesa's software
// renderer on SDL's offscreen driver where there is no display): gathering the views, the UI's
// draw list, the 2D batch and the text. Once a scene runs, a drawn frame should allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/support/counting_allocator.h"
#include "bench/support/drawn_app.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "game/core/game_mgr.h"

namespace {

bool Racing() {
    game::GameMgr* mgr = game::GameMgr::Instance();
    return mgr && mgr->IsMatching();
}

// A scene of the game drawn for real; `race`: the start scene played by the bot into a race.
void BM_DrawnFrameAllocations(benchmark::State& state, const char* scene, bool race) {
    {
        bench::DrawnApp drawn("render-alloc-bench", scene, race);
        if (!drawn.Error().empty()) {
            state.SkipWithError(drawn.Error().c_str());
            return;
        }
        engine::App& app = drawn.App();
        engine::World& world = app.GetWorld();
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
