/*
 * Connects the game to an engine app: it registers engine and game component types, passes the
 * level option to GameMgr, and gives the app callbacks for event names and the state dump.
 * InstallGame has to run before a scene that uses these component types loads. The dump callback
 * runs later and reads the live GameMgr, so it copes with a world whose manager or progress does
 * not exist yet.
 */
#include "game/core/bootstrap.h"

#include "engine/app/engine_components.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/event_id.h"
#include "game/core/game_main.h"
#include "game/core/game_mgr.h"
#include "game/core/node_pool.h"
#include "game/diagnostics/runner_preview.h"
#include "game/diagnostics/screen_preview.h"
#include "game/presentation/audio_registration.h"
#include "game/presentation/presentation_registration.h"
#include "game/runner/runner_registration.h"
#include "game/screens/screen_components.h"
#include "game/screens/ui_locator.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    engine::RegisterEngineComponents(registry);
    registry.Register<Init>("Init");
    registry.Register<GameMain>("GameMain");
    registry.Register<GameMgr>("GameMgr");
    registry.Register<NodePool>("NodePool");
    RegisterAudioComponents(registry);
    RegisterRunnerComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterScreenComponents(registry);
    registry.Register<RunnerPreview>("RunnerPreview")
        .Field("skin", &RunnerPreview::skin)
        .Field("stroke", &RunnerPreview::stroke)
        .Field("run", &RunnerPreview::run);
    registry.Register<ScreenPreview>("ScreenPreview")
        .Field("mode", &ScreenPreview::mode)
        .Field("progress", &ScreenPreview::progress)
        .Field("tip", &ScreenPreview::tip)
        .Field("background", &ScreenPreview::background);
}

namespace {

void DumpState(engine::World& world, nlohmann::json& state) {
    DumpScreenState(state);
    // Instance() is called only once a GameMgr is found, so a dump taken before that ends after
    // the screen state.
    GameMgr* mgr = world.FindSingleton(typeid(GameMgr)) ? GameMgr::Instance() : nullptr;
    if (!mgr || !mgr->HasPlayerData()) return;
    PlayerData& data = mgr->GetPlayerData();
    state["level"] = data.Level();
    state["gold"] = data.GoldNumber();
    state["skins"] = data.SkinList();
    // With no skin in use the key is still written, as null.
    state["skin"] = data.UseSkinName() ? nlohmann::json(*data.UseSkinName()) : nlohmann::json(nullptr);
    nlohmann::json runners = nlohmann::json::object();
    // An id for which GetPlayer gives null gets no entry; a runner without a Rigidbody has a
    // position but no velocity.
    for (const char* id : {"Player1", "Player2"}) {
        if (engine::SceneObject* p = mgr->GetPlayer(id)) {
            const engine::Vec3 pos = p->GetTransform().Position();
            // The nested braces build {"position": [x, y, z]}: a pair led by a string becomes an
            // object member, plain numbers an array.
            runners[id] = {{"position", {pos.x, pos.y, pos.z}}};
            if (auto* body = p->GetComponent<engine::Rigidbody>()) {
                const engine::Vec3 v = body->Velocity();
                runners[id]["velocity"] = {v.x, v.y, v.z};
            }
        }
    }
    state["runners"] = runners;
    state["winner"] = mgr->WinPlayer() ? nlohmann::json(mgr->WinPlayer()->Name()) : nlohmann::json(nullptr);
}

}  // namespace

void InstallGame(engine::App& app) {
    engine::World& world = app.GetWorld();
    RegisterGameComponents(world.Registry());
    GameMgr::SetLevelOverride(app.Options().level);
    app.SetEventNames([](int32_t id) { return EventName(id); },
                      [](const std::string& name) { return EventNumber(name); });
    // The lambda holds the world by reference, so the world must outlive the callback.
    app.SetStateDump([&world](nlohmann::json& state) { DumpState(world, state); });
    InstallUiLocator(app);
}

}  // namespace game
