// Loading every track template from disk and building both lanes of a level-31 track: the
// work behind the loading screen and at each level start. The pieces are written here, each a
// slab with a dozen box-collided parts, about the size of a real module, so that the figure
// does not wait on the real assets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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

namespace fs = std::filesystem;
using nlohmann::json;

json Piece(const std::string& name) {
    json children = json::array({{{"name", "LeftPort"}, {"transform", {{"position", {0, 0, 0}}}}},
                                 {{"name", "RightPort"}, {"transform", {{"position", {24, 0, 0}}}}}});
    for (int i = 0; i < 12; ++i)
        children.push_back({{"name", "Part" + std::to_string(i)},
                            {"transform", {{"position", {2 * i + 1, -0.5, 0}}}},
                            {"components", json::array({{{"type", "BoxCollider"}, {"size", {2, 1, 4}}}})}});
    return {{"name", name}, {"children", children}};
}

fs::path WriteTemplates() {
    const fs::path root = fs::temp_directory_path() / "legrace-track-bench";
    fs::remove_all(root);
    fs::create_directories(root / "prefabs");
    auto write = [&](const std::string& prefix, int count) {
        for (int i = 1; i <= count; ++i) {
            const std::string name = prefix + std::to_string(i);
            std::ofstream(root / "prefabs" / (name + ".json")) << Piece(name).dump(2);
        }
    };
    write("起点", 3);
    write("终点", 2);
    write("检查点", 2);
    write("跑道模块A", 20);
    write("跑道模块B", 20);
    write("RushBorad", 1);
    return root;
}

void BM_LoadTemplatesAndBuildLevel31(benchmark::State& state) {
    const fs::path root = WriteTemplates();
    engine::Log::SetEchoToStderr(false);  // the world has no configuration files to read
    game::SceneConfig config;
    config.configDic = {{"1", {"A1", "A2", "B1"}}, {"2", {"A5", "B7", "B9"}}, {"3", {"A14", "B18", "A20"}}};
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::World>();
        world->Resources().AddRoot(root);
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
        world.reset();
        state.ResumeTiming();
    }
    engine::Log::SetEchoToStderr(true);
    fs::remove_all(root);
}
BENCHMARK(BM_LoadTemplatesAndBuildLevel31)->Unit(benchmark::kMillisecond);

}  // namespace
