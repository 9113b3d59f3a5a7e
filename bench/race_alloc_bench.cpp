// Heap allocations in a race frame of the real game: the start-up scene, the bot tapping start
// and drawing legs through the input like a player, then frames of the race itself. A phone
// feels every allocation in its frame loop, so the goal is none once a race runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/support/counting_allocator.h"
#include "bench/support/race_app.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"
#include "engine/flow/singleton.h"
#include "engine/render/fonts.h"
#include "game/diagnostics/autoplay_bot.h"
#include "game/screens/ui_locator.h"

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

// Argument: the level raced. A player's finger on the drawing pad all the while, as the race
// goes on: strokes of a second each (a wave across the pad), every one ending in new legs.
// Counted apart: the frames in which the finger only moves, which a stroke is nearly all of.
void BM_DrawingFrameAllocations(benchmark::State& state) {
    bench::RaceApp race("drawing-alloc-bench", 3, int(state.range(0)));
    if (!race.ReachRace()) {
        state.SkipWithError("no race started");
        return;
    }
    engine::World& world = race.App().GetWorld();
    // The finger is the bench's: the bot keeps its hands off.
    if (auto* bot = engine::ExistingSingleton<game::AutoplayBot>(world)) bot->SetEnabled(false);
    const std::optional<engine::ScreenRect> pad = game::LocateUiElement("UIGame/n8");
    if (!pad || !pad->reachable) {
        state.SkipWithError("no drawing pad to draw on");
        return;
    }
    engine::Input& input = world.Input();
    constexpr long kStrokeFrames = 60;
    // DRAWING_ALLOC_TRACE set prints the stack of every allocation of the third stroke (the
    // first two fill what is kept from stroke to stroke).
    const bool trace = std::getenv("DRAWING_ALLOC_TRACE") != nullptr;
    long allocations = 0, frames = 0, movingAllocations = 0, movingFrames = 0;
    for (auto _ : state) {
        if (!bench::RaceApp::Racing()) {
            state.SkipWithError("the race ended before the frames were counted");
            break;
        }
        const long at = frames % kStrokeFrames;
        const float f = float(at) / float(kStrokeFrames - 1);
        const engine::Vec2 onPad =
            pad->min + pad->size * engine::Vec2(0.05f + 0.9f * f, 0.5f + 0.3f * std::sin(f * 12.566f));
        const engine::Vec2 p(onPad.x, float(input.ScreenHeight()) - onPad.y);
        const bool moving = at != 0 && at != kStrokeFrames - 1;
        if (at == 0) {
            input.QueuePointerDown(p);
        } else {
            input.QueuePointerMove(p);
            if (!moving) input.QueuePointerUp(p);
        }
        const long before = bench::gAllocations.load(std::memory_order_relaxed);
        bench::gTracing = trace && frames / kStrokeFrames == 2;
        race.App().RunFrame();
        bench::gTracing = false;
        const long made = bench::gAllocations.load(std::memory_order_relaxed) - before;
        allocations += made;
        ++frames;
        // The frame after a stroke's first is where moves begin to be heard.
        if (moving && at > 1) {
            movingAllocations += made;
            ++movingFrames;
        }
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
    state.counters["allocs_per_moving_frame"] =
        movingFrames ? double(movingAllocations) / double(movingFrames) : 0.0;
}
BENCHMARK(BM_DrawingFrameAllocations)->Arg(1)->Arg(31)->Iterations(600)->Unit(benchmark::kMicrosecond);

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
