// legrace: command line -> App; nothing else.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/resources.h"
#include "game/boot/bootstrap.h"
#include "game/boot/identity.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::ParsedOptions parsed = engine::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "legrace: %s\n%s", parsed.error.c_str(), engine::CommandLineHelp());
        return 2;
    }
    engine::AppOptions options = parsed.options;
    game::NameTheApp(options);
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
    engine::App app(options, std::move(window));
    if (!customAssets) app.GetWorld().Resources().AddRoot(LEGRACE_ASSETS_DIR);
    app.GetWorld().Resources().AddRoot(LEGRACE_GENERATED_DIR);
    game::InstallGame(app);
    return app.Run(game::kStartScene);
}
