#pragma once
// The real game in a 540 x 960 window (SDL's offscreen driver where there is no display), drawn
// through OpenGL, started on one scene with a fresh save folder. Shared by the benchmarks that
// measure drawn frames of the game's own scenes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/app/app.h"
#include "engine/app/open_platform.h"
#include "engine/core/resources.h"
#include "game/boot/bootstrap.h"

namespace bench {

class DrawnApp {
  public:
    static constexpr int kWidth = 540, kHeight = 960;

    // Check Error(): empty when the window opened and the scene loaded.
    DrawnApp(const std::string& name, const char* scene, bool bot = false) {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::AppOptions options;
        options.scene = scene;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.windowSizeGiven = true;
        options.seed = 3;
        options.bot = bot;
        _dataDir =
            std::filesystem::temp_directory_path() / ("legrace-" + name + "-" + std::to_string(getpid()));
        options.dataDir = _dataDir.string();
        engine::OpenedPlatform opened = engine::OpenPlatform(options);
        if (!opened.ok || !opened.platform) {
            _error = "no window: " + opened.error;
            return;
        }
        _app = std::make_unique<engine::App>(options, std::move(opened.platform));
        _app->GetWorld().Resources().AddRoot(LEGRACE_ASSETS_DIR);
        _app->GetWorld().Resources().AddRoot(LEGRACE_GENERATED_DIR);
        game::InstallGame(*_app);
        if (!_app->Start(scene)) _error = "the scene does not load";
    }
    ~DrawnApp() {
        _app.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    DrawnApp(const DrawnApp&) = delete;
    DrawnApp& operator=(const DrawnApp&) = delete;

    const std::string& Error() const { return _error; }
    engine::App& App() { return *_app; }

  private:
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::App> _app;
    std::string _error;
};

}  // namespace bench
