// legrace: command line -> App; nothing else.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/legrace/help.h"
#include "engine/app/app.h"
#include "engine/app/open_platform.h"
#include "engine/core/log.h"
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
        std::fputs(legrace::HelpText(options, LEGRACE_ASSETS_DIR).c_str(), stdout);
        return 0;
    }
    // A player's console: warnings, errors and notices; the trace keeps every message.
    engine::Log::SetVerbose(options.verbose);
    engine::OpenedPlatform opened = engine::OpenPlatform(options);
    if (!opened.ok) {
        std::fprintf(stderr, "legrace: %s\n", opened.error.c_str());
        return 1;
    }
    const bool customAssets = !options.assetsDir.empty();
    engine::App app(options, std::move(opened.platform));
    if (!customAssets) app.GetWorld().Resources().AddRoot(LEGRACE_ASSETS_DIR);
    app.GetWorld().Resources().AddRoot(LEGRACE_GENERATED_DIR);
    game::InstallGame(app);
    return app.Run(game::kStartScene);
}
