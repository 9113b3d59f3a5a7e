// Loading every track template from disk and building both lanes of a level-31 track: the
// work behind the loading screen and at each level start, on the game's own pieces and tiers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/app/engine_components.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "game/boot/registration.h"
#include "game/core/configs.h"
#include "game/core/game_mgr.h"
#include "game/track/level_create.h"

namespace {

void BM_LoadTemplatesAndBuildLevel31(benchmark::State& state) {
    game::SceneConfig config;
    {
        engine::World probe;
        probe.Resources().AddRoot(LEGRACE_ASSETS_DIR);
        if (!config.Read(probe.Resources().LoadText("SceneConfig").value_or(""))) {
            state.SkipWithError("assets/config/SceneConfig.json is not a track module catalogue");
            return;
        }
    }
    size_t pieces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new world each round, so that every template is read from disk again.
        auto world = std::make_unique<engine::World>();
        world->Resources().AddRoot(LEGRACE_ASSETS_DIR);
        engine::RegisterEngineComponents(world->Registry());
        game::PrepareWorld(*world);
        game::GameMgr::Instance()->SetSceneConfig(config);
        auto* builder = world->CreateObject("GameRoot")->AddComponent<game::LevelCreate>();
        state.ResumeTiming();

        builder->LoadAllLevels();
        builder->CreaLevelInfo(31);
        builder->CreateLevel("Player1", 0.f);
        builder->CreateLevel("Player2", 10.f);
        benchmark::DoNotOptimize(builder->GetEndPos("Player2"));

        state.PauseTiming();
        pieces = builder->levelGOs.size();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_LoadTemplatesAndBuildLevel31)->Unit(benchmark::kMillisecond);

}  // namespace
