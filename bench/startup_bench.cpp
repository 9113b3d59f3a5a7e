// Start-up as a player sees it: the real game binary started from nothing, in a 540 x 960 window
// on SDL's offscreen driver, timed from just before it is started to the trace's first-frame lines
// (engine/app/first_frames.h). Each iteration is one process with a fresh save folder.
//
// The figure (the benchmark's time) is the first frame of the game after its 2 s start-up wait,
// the wait taken off: the loading screen, the first frame of the "GameMain" scene. Counters:
//   init_ms      to the first frame of the start-up scene ("Init")
//   home_ms      to the first frame of the home screen, the game's own waits left in (2 s of
//                start-up, 0.5 s before the tracks load, 1.5 s of loading bar)
//   in_app_ms    the figure as the game itself counts it, from its own start after the loader
// Cold runs give Mesa an empty shader cache (MESA_SHADER_CACHE_DIR), as on a first launch; warm
// runs share one filled by an untimed run first. On a machine without a sound card SDL's ALSA
// back end takes about 100 ms to give up before the game falls back to silence; the cold run
// with SDL's dummy audio driver shows the figure without that.
//   taskset -c 0,1 build/bench/startup_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/boot/game_main.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Startup {
    std::optional<double> init, gameMain, home;  // seconds from the start, by the bench's clock
    std::optional<double> gameMainInApp;         // the same, by the game's own clock
};

fs::path FreshDir(const std::string& what) {
    fs::path dir = fs::temp_directory_path() / ("legrace-startup-" + what + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the game until the home screen's first frame (or 15 s), then stops it.
Startup RunGame(const fs::path& shaderCache, const fs::path& data, bool silentAudio = false) {
    int out[2];
    if (pipe(out) != 0) return {};
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), STDERR_FILENO);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
        if (silentAudio) setenv("SDL_AUDIODRIVER", "dummy", 1);
        const std::string dataDir = data.string();
        execl(LEGRACE_BINARY, LEGRACE_BINARY, "--window", "540x960", "--seconds", "15", "--trace", "-",
              "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    Startup got;
    if (child > 0) {
        FILE* trace = fdopen(out[0], "r");
        char line[8192];
        while (!got.home && trace && std::fgets(line, sizeof line, trace)) {
            const double at = std::chrono::duration<double>(Clock::now() - start).count();
            if (line[0] != '{') continue;
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("type", "") != "first-frame") continue;
            const std::string what = j.value("what", "");
            if (what == "scene Init" && !got.init) got.init = at;
            if (what == "scene GameMain" && !got.gameMain) {
                got.gameMain = at;
                got.gameMainInApp = j.value("sinceStart", 0.0);
            }
            if (what == "home") got.home = at;
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (trace) std::fclose(trace);
    } else {
        close(out[0]);
    }
    return got;
}

void Report(benchmark::State& state, const Startup& s) {
    if (!s.init || !s.gameMain || !s.home) {
        state.SkipWithError("the game did not reach the home screen (see its trace)");
        return;
    }
    const double wait = game::Init::kWaitSeconds;
    state.SetIterationTime(*s.gameMain - wait);
    state.counters["init_ms"] = *s.init * 1e3;
    state.counters["home_ms"] = *s.home * 1e3;
    state.counters["in_app_ms"] = (*s.gameMainInApp - wait) * 1e3;
}

// Arg: 1 to start without looking for a sound device.
void BM_StartupColdShaderCache(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path cache = FreshDir("cold-cache"), data = FreshDir("cold-data");
        const Startup s = RunGame(cache, data, state.range(0) != 0);
        fs::remove_all(cache);
        fs::remove_all(data);
        Report(state, s);
    }
}
BENCHMARK(BM_StartupColdShaderCache)
    ->ArgName("silent_audio")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

void BM_StartupWarmShaderCache(benchmark::State& state) {
    const fs::path cache = FreshDir("warm-cache");
    {
        const fs::path data = FreshDir("warm-priming");
        RunGame(cache, data);
        fs::remove_all(data);
    }
    for (auto _ : state) {
        const fs::path data = FreshDir("warm-data");
        const Startup s = RunGame(cache, data);
        fs::remove_all(data);
        Report(state, s);
    }
    fs::remove_all(cache);
}
BENCHMARK(BM_StartupWarmShaderCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
