// legrace: command line -> App; nothing else.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/sdl_platform.h"
#include "engine/audio/audio.h"
#include "engine/core/resources.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_rendering.h"
#include "game/core/bootstrap.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::ParsedOptions parsed = engine::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "legrace: %s\n%s", parsed.error.c_str(), engine::CommandLineHelp());
        return 2;
    }
    engine::AppOptions options = parsed.options;
    if (options.showHelp) {
        std::fputs(engine::CommandLineHelp(), stdout);
        return 0;
    }
    std::unique_ptr<engine::SdlPlatform> window;
    if (!options.headless) {
        std::string error;
        window = engine::SdlPlatform::Create(options, &error);
        if (!window && !options.screenshotFile.empty()) {
            // A screenshot needs drawing, not a screen: draw off screen instead.
            std::fprintf(stderr, "legrace: no display (%s); drawing the screenshot off screen\n",
                         error.c_str());
            window = engine::SdlPlatform::Create(options, &error, "offscreen");
        }
        if (!window) {
            std::fprintf(
                stderr,
                "legrace: cannot open a window: %s\n"
                "Without a display, run with --headless (no window, no drawing), under xvfb-run, or "
                "with SDL_VIDEODRIVER=offscreen (drawing without a window, e.g. for --screenshot).\n",
                error.c_str());
            return 1;
        }
    }
    // A screenshot run ends on the frame it captures unless told to run longer.
    if (!options.screenshotFile.empty() && !options.seconds && !options.frames)
        options.seconds = options.screenshotAt;
    const bool customAssets = !options.assetsDir.empty();
    const int width = window ? window->Width() : 0, height = window ? window->Height() : 0;
    // Before the App, so that the sound output outlives every audio source.
    engine::AudioSession audio(options.headless);
    engine::App app(options, std::move(window));
    // Cameras set up while the first scene loads already see the window's shape.
    if (width > 0 && height > 0) app.GetWorld().Input().SetScreenSize(width, height);
    if (!customAssets) app.GetWorld().Resources().AddRoot(LEGRACE_ASSETS_DIR);
    app.GetWorld().Resources().AddRoot(LEGRACE_GENERATED_DIR);
    std::unique_ptr<engine::RenderSystem> renderer = engine::InstallRenderSystem(app);
    if (renderer && renderer->Backend().Draws()) engine::ui::InstallUiRendering(*renderer);
    game::InstallGame(app);
    const int code = app.Run(game::kStartScene);
    // Draw nothing more once the loop is over; the world is torn down with the app.
    renderer.reset();
    return code;
}
