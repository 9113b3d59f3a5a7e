// How much faster than real time the whole game plays headless: the harness, the bot and the
// tests run races thousands of times, so a race minute must cost well under a wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "bench/support/race_app.h"

namespace {

constexpr long kFramesPerMinute = 60 * 60;

// One minute of play from the first steady race frame: the race, its result screens and the
// next level's start, as the bot plays them. Argument: the level started from (0: a fresh
// save's first).
void BM_HeadlessMinuteOfPlay(benchmark::State& state) {
    double wallSeconds = 0.0;
    std::optional<int> level;
    if (state.range(0) > 0) level = int(state.range(0));
    for (auto _ : state) {
        bench::RaceApp race("headless-play-bench", 3, level);
        if (!race.ReachRace()) {
            state.SkipWithError("no race started");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < kFramesPerMinute; ++i)
            race.App().RunFrame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        wallSeconds += seconds;
    }
    state.counters["times_real_time"] =
        wallSeconds > 0 ? 60.0 * double(state.iterations()) / wallSeconds : 0.0;
}
BENCHMARK(BM_HeadlessMinuteOfPlay)
    ->Arg(0)
    ->Arg(31)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
