#pragma once
// The real game, headless, with the autoplay bot: the start-up scene, start tapped and legs
// drawn through the input like a player, then the race. Shared by the benchmarks that measure
// a race frame of the whole game.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/app/app.h"
#include "engine/core/resources.h"
#include "game/boot/bootstrap.h"
#include "game/core/game_mgr.h"

namespace bench {

class RaceApp {
  public:
    static constexpr long kMaxFramesToRace = 60 * 60;
    // Frames into the race before measuring: the start's one-off work (the countdown, the first
    // contacts) is not the steady frame.
    static constexpr long kSettleFrames = 60;

    // `level`: the level to race (a fresh save starts at level 1).
    explicit RaceApp(const std::string& name, unsigned seed = 3, std::optional<int> level = {}) {
        _dataDir = std::filesystem::temp_directory_path() / ("legrace-" + name);
        std::filesystem::remove_all(_dataDir);
        engine::AppOptions options;
        options.headless = true;
        options.bot = true;
        options.seed = seed;
        options.level = level;
        options.dataDir = _dataDir.string();
        _app = std::make_unique<engine::App>(options);
        _app->GetWorld().Resources().AddRoot(LEGRACE_ASSETS_DIR);
        _app->GetWorld().Resources().AddRoot(LEGRACE_GENERATED_DIR);
        game::InstallGame(*_app);
    }
    ~RaceApp() {
        _app.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
    RaceApp(const RaceApp&) = delete;
    RaceApp& operator=(const RaceApp&) = delete;

    engine::App& App() { return *_app; }

    static bool Racing() {
        game::GameMgr* mgr = game::GameMgr::Instance();
        return mgr && mgr->IsMatching();
    }

    // Plays until the first frame of a race; false if none starts.
    bool ReachRaceStart() {
        if (!_app->Start(game::kStartScene)) return false;
        long frames = 0;
        while (!Racing() && frames++ < kMaxFramesToRace)
            _app->RunFrame();
        return Racing();
    }

    // Plays until a race has run for a while; false if none starts.
    bool ReachRace() {
        if (!ReachRaceStart()) return false;
        for (long i = 0; i < kSettleFrames && Racing(); ++i)
            _app->RunFrame();
        return Racing();
    }

  private:
    std::filesystem::path _dataDir;
    std::unique_ptr<engine::App> _app;
};

}  // namespace bench
