// Heap allocations in a race frame of the real game: the start-up scene, the bot tapping start
// and drawing legs through the input like a player, then frames of the race itself. A phone
// feels every allocation in its frame loop, so the goal is none once a race runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/support/counting_allocator.h"
#include "bench/support/race_app.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"
#include "engine/render/fonts.h"

namespace {

// Argument: the level raced. Level 1 is a fresh save's first race; 31 has the longest lanes of
// the game's tiers, eleven pieces each, with conveyors and rotators moving their colliders.
void BM_RaceFrameAllocations(benchmark::State& state) {
    bench::RaceApp race("race-alloc-bench", 3, int(state.range(0)));
    if (!race.ReachRace()) {
        state.SkipWithError("no race started");
        return;
    }
    // RACE_ALLOC_TRACE=N prints the stack of every allocation in the first N counted frames (1 when
    // not a number); most frames allocate nothing, so one frame may show none.
    long traceFrames = 0;
    if (const char* trace = std::getenv("RACE_ALLOC_TRACE")) traceFrames = std::max(1L, std::atol(trace));
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        if (!bench::RaceApp::Racing()) {
            state.SkipWithError("the race ended before the frames were counted");
            break;
        }
        const long before = bench::gAllocations.load(std::memory_order_relaxed);
        bench::gTracing = frames < traceFrames;
        race.App().RunFrame();
        bench::gTracing = false;
        allocations += bench::gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
}
// A fixed count of frames keeps every repetition inside one race.
BENCHMARK(BM_RaceFrameAllocations)->Arg(1)->Arg(31)->Iterations(300)->Unit(benchmark::kMicrosecond);

// Every label is measured and drawn every frame; once its picture is cached that must cost no
// allocation.
void BM_CachedTextAllocations(benchmark::State& state) {
    engine::World world;
    engine::Fonts& fonts = world.Service<engine::Fonts>();
    engine::TextStyle style;
    style.outline = 2;
    const std::string text = "第 12 关 领先 3.5 米";
    if (!fonts.Rasterize(text, style)) {
        state.SkipWithError("no CJK font to draw with");
        return;
    }
    const long before = bench::gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fonts.Measure(text, style));
        benchmark::DoNotOptimize(fonts.Rasterize(text, style));
    }
    state.counters["allocs_per_draw"] =
        double(bench::gAllocations.load(std::memory_order_relaxed) - before) / double(state.iterations());
}
BENCHMARK(BM_CachedTextAllocations);

// Sounds are played by name (a coin picked up in a race): a clip played before must be found
// again without an allocation.
void BM_ClipByNameAllocations(benchmark::State& state) {
    engine::World world;
    world.Resources().AddRoot(LEGRACE_ASSETS_DIR);
    world.Resources().AddRoot(LEGRACE_GENERATED_DIR);
    engine::AudioClipCache& clips = world.Service<engine::AudioClipCache>();
    const std::string name = "吃到金币";
    if (!clips.Load(name)) {
        state.SkipWithError("no coin sound to play");
        return;
    }
    const long before = bench::gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        benchmark::DoNotOptimize(clips.Load(name));
    state.counters["allocs_per_play"] =
        double(bench::gAllocations.load(std::memory_order_relaxed) - before) / double(state.iterations());
}
BENCHMARK(BM_ClipByNameAllocations);

}  // namespace
