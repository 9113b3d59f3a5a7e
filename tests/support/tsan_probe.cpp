// Run only in ThreadSanitizer builds, with tests/support/tsan.supp: draws a few frames on Mesa's
// software renderer, whose own races the file hides, then races two threads of ours on one
// counter. The ctest test wants this race reported and none from the driver, so that the
// suppressions can neither grow to hide our threads nor stop covering the driver.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/app_options.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/world.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"

namespace {

int counter = 0;

// Not inlined, so the report names it.
[[gnu::noinline]] void RaceOnOurCounter() {
    for (int i = 0; i < 1000; ++i)
        ++counter;
}

}  // namespace

int main() {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        engine::World world;
        engine::AppOptions options;
        options.windowWidth = 90;
        options.windowHeight = 160;
        std::string error;
        auto platform = engine::SdlPlatform::Create(options, &error);
        if (!platform) {
            std::fprintf(stderr, "tsan_probe: no window: %s\n", error.c_str());
            return 1;
        }
        engine::RenderSystem& renderer = world.Service<engine::RenderSystem>();
        renderer.SetBackend(engine::CreateGlBackend());
        for (int frame = 0; frame < 5; ++frame) {
            renderer.RenderFrame();
            renderer.Capture();
        }
        renderer.SetBackend(nullptr);  // GL objects go while their context is still there
    }
    std::thread a(RaceOnOurCounter), b(RaceOnOurCounter);
    a.join();
    b.join();
    std::printf("tsan_probe: counted %d\n", counter);
    return 0;
}
