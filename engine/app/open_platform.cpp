#include "engine/app/open_platform.h"

#include "engine/app/sdl_platform.h"
#include "engine/core/log.h"

namespace engine {

OpenedPlatform OpenPlatform(AppOptions& options) {
    OpenedPlatform opened;
    // A screenshot run ends on the frame it captures unless told to run longer.
    if (!options.screenshotFile.empty() && !options.seconds && !options.frames)
        options.seconds = options.screenshotAt;
    if (options.headless) return opened;
    std::string error;
    opened.platform = SdlPlatform::Create(options, &error);
    if (!opened.platform && !options.screenshotFile.empty()) {
        // A screenshot needs drawing, not a screen: draw off screen instead.
        Log::Warning("no display (" + error + "); drawing the screenshot off screen");
        opened.platform = SdlPlatform::Create(options, &error, "offscreen");
    }
    if (!opened.platform) {
        opened.ok = false;
        opened.error = "cannot open a window: " + error +
                       "\nWithout a display, run with --headless (no window, no drawing), under xvfb-run, or "
                       "with SDL_VIDEODRIVER=offscreen (drawing without a window, e.g. for --screenshot).";
    }
    return opened;
}

}  // namespace engine
