// legrace: command line -> App; nothing else.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/resources.h"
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
    if (!options.headless) {
        // There is no window back end in this build yet: say so instead of running invisibly.
        std::fprintf(
            stderr,
            "legrace: this build has no window yet, so the game runs in its headless mode "
            "(--headless) with a trace on stdout for 10 s; pass --headless and --seconds to choose.\n");
        options.headless = true;
        if (!options.seconds && !options.frames) options.seconds = 10;
        if (options.traceFile.empty()) options.traceFile = "-";
    }
    const bool customAssets = !options.assetsDir.empty();
    engine::App app(options);
    if (!customAssets) app.GetWorld().Resources().AddRoot(LEGRACE_ASSETS_DIR);
    app.GetWorld().Resources().AddRoot(LEGRACE_GENERATED_DIR);
    game::InstallGame(app);
    return app.Run(game::kStartScene);
}
