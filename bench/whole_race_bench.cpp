// Whole races of the real game, headless, as the bot plays them: every frame from the first of
// the race to its last is timed, and every allocation of the process in them counted (Bullet's,
// the driver's and the C library's included). A window of steady frames hides the frames a
// player notices: the first contacts, a coin's collider leaving, the finish. Allocations are
// also counted apart in the quiet frames, where no component came or went. The reused blocks
// of the physics are process-wide, so the first repetition shows a cold process and the others
// a warm one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/counting_allocator.h"
#include "bench/support/race_app.h"

namespace {

// Argument: the level raced. Levels 1, 11, 21 and 31 start the game's tiers of track length.
void BM_WholeRace(benchmark::State& state) {
    std::vector<double> frameUs;
    long allocations = 0, frees = 0, steadyAllocations = 0, steadyFrames = 0, races = 0;
    // Frames in which no component came or went (nothing was made, such as new legs, a tween,
    // an effect), and the allocations in them.
    long quietFrames = 0, quietAllocations = 0, allocatingQuietFrames = 0;
    double total = 0;
    // Where in its race the slowest frame came, to look at it again.
    long slowestFrame = 0;
    double slowestUs = 0;
    for (auto _ : state) {
        bench::RaceApp race("whole-race-bench", 3, int(state.range(0)));
        if (!race.ReachRaceStart()) {
            state.SkipWithError("no race started");
            return;
        }
        // WHOLE_RACE_TRACE set prints the stack of every allocation of the race, each frame's
        // followed by "==== frame N quiet" or "busy", to find those of the quiet frames.
        const bool trace = std::getenv("WHOLE_RACE_TRACE") != nullptr;
        double seconds = 0;
        long frame = 0;
        for (; bench::RaceApp::Racing() && frame < bench::RaceApp::kMaxFramesToRace; ++frame) {
            const long a0 = bench::gAllocations.load(std::memory_order_relaxed);
            const long f0 = bench::gFrees.load(std::memory_order_relaxed);
            const uint64_t changes = race.App().GetWorld().ComponentChanges();
            bench::gTracing = trace;
            const auto start = std::chrono::steady_clock::now();
            race.App().RunFrame();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            bench::gTracing = false;
            if (trace)
                std::fprintf(stderr, "==== frame %ld %s\n", frame,
                             race.App().GetWorld().ComponentChanges() == changes ? "quiet" : "busy");
            const long made = bench::gAllocations.load(std::memory_order_relaxed) - a0;
            allocations += made;
            frees += bench::gFrees.load(std::memory_order_relaxed) - f0;
            // Steady: past the countdown and the first contacts, as the frame benches count.
            if (frame >= bench::RaceApp::kSettleFrames) {
                steadyAllocations += made;
                ++steadyFrames;
            }
            if (race.App().GetWorld().ComponentChanges() == changes) {
                ++quietFrames;
                quietAllocations += made;
                if (made) ++allocatingQuietFrames;
            }
            if (s * 1e6 > slowestUs) {
                slowestUs = s * 1e6;
                slowestFrame = frame;
            }
            frameUs.push_back(s * 1e6);
            seconds += s;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        ++races;
    }
    if (frameUs.empty()) return;
    const double n = double(frameUs.size());
    std::sort(frameUs.begin(), frameUs.end());
    state.counters["frames"] = n / double(races);
    state.counters["mean_us"] = total * 1e6 / n;
    state.counters["p99_us"] = frameUs[std::min(frameUs.size() - 1, size_t(n * 0.99))];
    state.counters["max_us"] = frameUs.back();
    state.counters["max_at_frame"] = double(slowestFrame);
    state.counters["allocs_per_frame"] = double(allocations) / n;
    state.counters["frees_per_frame"] = double(frees) / n;
    state.counters["allocs_per_steady_frame"] =
        steadyFrames ? double(steadyAllocations) / double(steadyFrames) : 0.0;
    state.counters["quiet_frames"] = double(quietFrames) / n;
    state.counters["allocs_per_quiet_frame"] =
        quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
    state.counters["quiet_frames_allocating"] = double(allocatingQuietFrames) / double(races);
}
BENCHMARK(BM_WholeRace)
    ->Arg(1)
    ->Arg(11)
    ->Arg(21)
    ->Arg(31)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
