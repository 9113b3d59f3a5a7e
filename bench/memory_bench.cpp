// Peak memory (resident set) of whole processes, each started afresh, in a 540 x 960 window on
// SDL's offscreen driver: the real game binary in its scenes, and beside it the floor that the
// GL driver alone sets (a bare SDL window and context that clears and presents, no game), so the
// game's own share can be read off as the difference.
//   build/bench/memory_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// Counter: peak_mb, the child's ru_maxrss. The benchmark's time is the child's wall time.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Peak {
    bool ok = false;
    double megabytes = 0;
    double seconds = 0;
};

// Runs `body` in a child process with stdout and stderr sent to /dev/null and reports its peak.
template <typename Body>
Peak RunChild(Body body) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        body();
        _exit(0);
    }
    Peak peak;
    if (child < 0) return peak;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return peak;
    peak.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    peak.megabytes = double(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
    peak.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return peak;
}

void Report(benchmark::State& state, const Peak& peak) {
    if (!peak.ok) {
        state.SkipWithError("the child process failed");
        return;
    }
    state.SetIterationTime(peak.seconds);
    state.counters["peak_mb"] = peak.megabytes;
}

// The driver's floor: the same kind of window and context the game asks for, cleared and
// presented for two seconds of frames, with nothing drawn.
void BareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
    if (!window) _exit(1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) _exit(1);
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    if (!clearColor || !clear) _exit(1);
    for (int frame = 0; frame < 120; ++frame) {
        clearColor(0.2f, 0.5f, 0.8f, 1);
        clear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// The real game, with a fresh save folder, given its command line after the binary.
Peak RunGame(std::vector<std::string> arguments) {
    const fs::path data = fs::temp_directory_path() / ("legrace-memory-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    arguments.insert(arguments.end(), {"--data-dir", data.string()});
    const Peak peak = RunChild([&] {
        std::vector<char*> argv{const_cast<char*>(LEGRACE_BINARY)};
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(LEGRACE_BINARY, argv.data());
        _exit(127);
    });
    fs::remove_all(data);
    return peak;
}

void BM_PeakBareGlWindow(benchmark::State& state) {
    for (auto _ : state)
        Report(state, RunChild(BareWindow));
}
BENCHMARK(BM_PeakBareGlWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_PeakGame(benchmark::State& state, std::vector<std::string> arguments) {
    for (auto _ : state)
        Report(state, RunGame(arguments));
}
BENCHMARK_CAPTURE(BM_PeakGame, RacePreview,
                  {"--scene", "RacePreview", "--window", "540x960", "--seconds", "4"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakGame, SkinShopPreview,
                  {"--scene", "SkinShopPreview", "--window", "540x960", "--seconds", "4"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
// From start-up through the home screen into a race the bot plays.
BENCHMARK_CAPTURE(BM_PeakGame, BotRace, {"--bot", "--window", "540x960", "--seconds", "40"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PeakGame, HeadlessBot, {"--headless", "--bot", "--frames", "36000", "--seed", "3"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
