// A 540 x 960 frame of 300 lit boxes: gathering it from the scene, and drawing it with
// OpenGL (Mesa's software renderer where there is no GPU). Runs on SDL's offscreen driver
// without a display, or in a window under xvfb-run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <cstdlib>
#include <memory>
#include <string>


#include "bench/support/drawn_app.h"
#include "engine/app/app.h"
#include "engine/app/open_platform.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"
#include "game/boot/bootstrap.h"

namespace {

// CPU time of every thread of the process (the software renderer's own threads included), in ms:
// the work a frame costs, which a busy machine stretches in wall time but not here.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3);
}

constexpr int kWidth = 540, kHeight = 960;

// 300 boxes of the track's colours on a 15 x 20 grid receding from the camera, all in view.
void BuildScene(engine::World& world) {
    world.Input().SetScreenSize(kWidth, kHeight);
    engine::SceneObject* cam = world.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 14, -24});
    cam->GetTransform().SetEulerAngles({28, 0, 0});
    cam->AddComponent<engine::Camera>();
    world.CreateObject("Sun")->AddComponent<engine::Light>()->GetTransform().SetEulerAngles({50, 30, 0});
    const engine::Color colors[] = {engine::Color::FromHex(0xFF8FB1), engine::Color::FromHex(0x6FD3C7),
                                    engine::Color::FromHex(0xFFD66B), engine::Color::FromHex(0x7BB7F0)};
    for (int i = 0; i < 300; ++i) {
        const int col = i % 15, row = i / 15;
        engine::SceneObject* box = world.CreateObject("Box" + std::to_string(i));
        box->GetTransform().SetPosition({float(col - 7) * 1.1f, 0.f, float(row) * 1.4f});
        box->GetTransform().SetEulerAngles({0, float(i * 17 % 90), 0});
        auto* r = box->AddComponent<engine::MeshRenderer>();
        r->color = colors[i % 4];
    }
}

void BM_GatherFrameOf300Boxes(benchmark::State& state) {
    engine::World world;
    BuildScene(world);
    engine::RenderSystem& system = world.Service<engine::RenderSystem>();
    for (auto _ : state) {
        auto views = system.GatherViews(kWidth, kHeight);
        benchmark::DoNotOptimize(views);
    }
}
BENCHMARK(BM_GatherFrameOf300Boxes)->Unit(benchmark::kMicrosecond);

// Arg: samples per pixel of the target (1: none, the default on a software renderer; 4 on a GPU).
void BM_DrawFrameOf300LitBoxes(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LEGRACE_MSAA", std::to_string(state.range(0)).c_str(), 1);
    engine::AppOptions options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    std::string error;
    auto platform = engine::SdlPlatform::Create(options, &error);
    if (!platform) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    engine::World world;
    BuildScene(world);
    auto backend = engine::CreateGlBackend();
    if (!backend) {
        state.SkipWithError("no OpenGL back end");
        return;
    }
    state.SetLabel(platform->VideoDriver() + ", " + backend->Describe());
    engine::RenderSystem& system = world.Service<engine::RenderSystem>();
    system.SetBackend(std::move(backend));
    system.RenderFrame();  // uploads and shader warm-up stay out of the measure
    system.Backend().Finish();
    for (auto _ : state) {
        system.RenderFrame();
        system.Backend().Finish();
    }
    state.counters["draws"] = system.LastStats().opaqueDraws;
}
BENCHMARK(BM_DrawFrameOf300LitBoxes)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame of one of the game's own scenes (logic, UI and drawing) once it has settled, with
// the draw calls and triangles it sends. The start-up wait and the entry animations run first.
void BM_SceneFrame(benchmark::State& state, const char* scene) {
    {
        bench::DrawnApp drawn("render-bench", scene);
        if (!drawn.Error().empty()) {
            state.SkipWithError(drawn.Error().c_str());
            return;
        }
        engine::App& app = drawn.App();
        engine::RenderSystem& system = app.GetWorld().Service<engine::RenderSystem>();
        while (app.GetWorld().Time().RealtimeSinceStartup() < 3.0)
            app.RunFrame();
        state.SetLabel(system.Backend().Describe());
        // The frame itself, without the platform's wait for the next refresh.
        engine::World& world = app.GetWorld();
        const double cpuBefore = ProcessCpuMs();
        for (auto _ : state) {
            world.Input().BeginFrame();
            world.Tick(1.0 / 60.0);
            system.Backend().Finish();
        }
        state.counters["all_threads_cpu_ms"] = (ProcessCpuMs() - cpuBefore) / double(state.iterations());
        state.counters["draws"] = system.LastStats().drawCalls;
        state.counters["triangles"] = double(system.LastStats().triangles);
    }
}
BENCHMARK_CAPTURE(BM_SceneFrame, HomePreview, "HomePreview")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SceneFrame, RacePreview, "RacePreview")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SceneFrame, SkinGallery, "SkinGallery")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
