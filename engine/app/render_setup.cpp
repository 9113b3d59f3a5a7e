/*
 * Picks the backend first, then asks it whether it draws; both the UI drawing and the screenshot
 * request depend on that answer.
 */
#include "engine/app/render_setup.h"

#include "engine/app/app_options.h"
#include "engine/app/platform.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_rendering.h"

namespace engine {

void SetUpRendering(World& world, const Platform& platform, const AppOptions& options) {
    RenderSystem& renderer = world.Service<RenderSystem>();
    if (!platform.IsHeadless()) renderer.SetBackend(CreateGlBackend());
    if (renderer.Backend().Draws()) ui::InstallUiRendering(world);
    if (options.screenshotFile.empty()) return;
    if (renderer.Backend().Draws()) {
        renderer.RequestScreenshot(options.screenshotFile, options.screenshotAt);
    } else {
        // The run goes on without its picture: nothing is returned to the caller, so this log line
        // is the sign of it.
        Log::Error(
            "--screenshot needs a GL context: run with a window (xvfb-run on a machine without a "
            "display) or with SDL_VIDEODRIVER=offscreen, not --headless");
    }
}

}  // namespace engine
