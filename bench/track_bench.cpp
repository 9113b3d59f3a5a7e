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

// Laying out both lanes from templates already loaded, by the number of pieces in a lane: the
// part of a level start that grows with the level. A lane of N pieces is the start point,
// N - 2 copies of one module (so that only the count changes) and the end point (1 piece: the
// start point alone).
void BM_BuildLanesByPieces(benchmark::State& state) {
    const int pieces = int(state.range(0));
    engine::World world;
    world.Resources().AddRoot(LEGRACE_ASSETS_DIR);
    engine::RegisterEngineComponents(world.Registry());
    game::PrepareWorld(world);
    auto* builder = world.CreateObject("GameRoot")->AddComponent<game::LevelCreate>();
    builder->LoadAllLevels();
    builder->levelGOs.clear();
    builder->levelIndoDic.clear();
    builder->AddLevelGO(builder->GetLevelRandom(game::LevelType::StartPoint));
    for (int i = 0; i + 2 < pieces; ++i)
        builder->AddLevelGO(builder->GetConfiLevel("A1"));
    if (pieces > 1) builder->AddLevelGO(builder->GetLevelRandom(game::LevelType::EndPoint));
    if (int(builder->levelGOs.size()) != pieces) {
        state.SkipWithError("a track piece did not load");
        return;
    }
    for (auto _ : state) {
        builder->CreateLevel("Player1", 0.f);
        builder->CreateLevel("Player2", 10.f);
        state.PauseTiming();
        // The old pieces go at the end of a frame, as in the game.
        world.Tick(1.0 / 60.0);
        state.ResumeTiming();
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_BuildLanesByPieces)->DenseRange(1, 11, 2)->Unit(benchmark::kMillisecond);

}  // namespace
