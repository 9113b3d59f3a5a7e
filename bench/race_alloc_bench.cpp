// Heap allocations in a race frame of the real game: the start-up scene, the bot tapping start
// and drawing legs through the input like a player, then frames of the race itself. A phone
// feels every allocation in its frame loop, so the goal is none once a race runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <execinfo.h>
#include <unistd.h>

#include "bench/support/race_app.h"
#include "engine/render/fonts.h"

namespace {

// Relaxed atomics: the count is read on the main thread between frames; the audio or loader
// threads may allocate too, and those are not the frame's own.
std::atomic<long> gAllocations{0};
// RACE_ALLOC_TRACE=N prints the stack of every allocation in the first N counted frames (1 when
// not a number), to find them; most frames allocate nothing, so one frame may show none.
bool gTracing = false;

void Count() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (!gTracing) return;
    gTracing = false;  // backtrace() may allocate on its first call
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kMark[] = "---- allocation\n";
    (void)!write(2, kMark, sizeof kMark - 1);
    backtrace_symbols_fd(frames, n, 2);
    gTracing = true;
}

void* Allocate(std::size_t size) {
    Count();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count();
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

// Argument: the level raced. Level 1 is a fresh save's first race; 31 has the longest lanes of
// the game's tiers, eleven pieces each, with conveyors and rotators moving their colliders.
void BM_RaceFrameAllocations(benchmark::State& state) {
    bench::RaceApp race("race-alloc-bench", 3, int(state.range(0)));
    if (!race.ReachRace()) {
        state.SkipWithError("no race started");
        return;
    }
    long traceFrames = 0;
    if (const char* trace = std::getenv("RACE_ALLOC_TRACE")) traceFrames = std::max(1L, std::atol(trace));
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        if (!bench::RaceApp::Racing()) {
            state.SkipWithError("the race ended before the frames were counted");
            break;
        }
        const long before = gAllocations.load(std::memory_order_relaxed);
        gTracing = frames < traceFrames;
        race.App().RunFrame();
        gTracing = false;
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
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
    const long before = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fonts.Measure(text, style));
        benchmark::DoNotOptimize(fonts.Rasterize(text, style));
    }
    state.counters["allocs_per_draw"] =
        double(gAllocations.load(std::memory_order_relaxed) - before) / double(state.iterations());
}
BENCHMARK(BM_CachedTextAllocations);

}  // namespace
