#include "game/boot/bootstrap.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_stage.h"
#include "game/boot/registration.h"
#include "game/core/event_id.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/core/level_override.h"
#include "game/core/rules.h"
#include "game/core/texts.h"
#include "game/diagnostics/autoplay_bot.h"
#include "game/presentation/audio_manager.h"
#include "game/runner/player_view.h"
#include "game/screens/ui_locator.h"
#include "game/services/test_host.h"
#include "game/track/level_create.h"

namespace game {

namespace {

void DumpState(engine::World& world, nlohmann::json& state) {
    DumpScreenState(state);
    state["language"] = LanguageCode(world.Service<Texts>().Current());
    if (AudioManager* audio = engine::ExistingSingleton<AudioManager>(world))
        state["music"] = audio->MusicPlaying() ? nlohmann::json(audio->MusicName()) : nlohmann::json(nullptr);
    state["timeScale"] = world.Time().TimeScale();
    GameMgr* mgr = engine::ExistingSingleton<GameMgr>(world);
    if (!mgr || !mgr->HasPlayerData()) return;
    PlayerData& data = mgr->GetPlayerData();
    state["level"] = data.Level();
    state["gold"] = data.GoldNumber();
    state["skins"] = data.SkinList();
    state["skin"] = data.UseSkinName() ? nlohmann::json(*data.UseSkinName()) : nlohmann::json(nullptr);
    nlohmann::json runners = nlohmann::json::object();
    for (const char* id : rules::kRunners) {
        if (engine::SceneObject* p = mgr->GetPlayer(id)) {
            const engine::Vec3 pos = p->GetTransform().Position();
            runners[id] = {{"position", {pos.x, pos.y, pos.z}}};
            if (auto* body = p->GetComponent<engine::Rigidbody>()) {
                const engine::Vec3 v = body->Velocity();
                runners[id]["velocity"] = {v.x, v.y, v.z};
            }
            // The right leg's parts: its segments and its foot, if it has one.
            if (auto* view = p->GetComponent<PlayerView>(); view && view->RightPoint) {
                int parts = 0;
                for (size_t i = 0; i < view->RightPoint->ChildCount(); ++i)
                    parts += !view->RightPoint->Child(i)->IsDestroyPending();
                runners[id]["legParts"] = parts;
            }
        }
    }
    state["runners"] = runners;
    // The gold line of a gold level: how many lines the human lane holds, and their coins.
    nlohmann::json line = {{"lines", 0}, {"coins", 0}};
    engine::SceneObject* root = GameRoot(world);
    LevelCreate* builder = root ? root->GetComponent<LevelCreate>() : nullptr;
    engine::SceneObject* level = builder ? builder->LevelRoot() : nullptr;
    if (engine::SceneObject* lane = level ? level->FindChild(rules::kHuman) : nullptr)
        for (size_t i = 0; i < lane->ChildCount(); ++i)
            if (engine::SceneObject* golds = lane->Child(i); golds->Name() == "Golds") {
                line["lines"] = line["lines"].get<int>() + 1;
                line["coins"] = line["coins"].get<int>() + int(golds->ChildCount());
            }
    state["goldLine"] = line;
    state["winner"] = mgr->WinPlayer() ? nlohmann::json(mgr->WinPlayer()->Name()) : nlohmann::json(nullptr);
}

}  // namespace

void InstallGame(engine::App& app) {
    engine::World& world = app.GetWorld();
    PrepareWorld(world);
    world.Service<LevelOverride>().level = app.Options().level;
    app.SetEventNames([](int32_t id) { return EventName(id); },
                      [](const std::string& name) { return EventNumber(name); });
    app.SetStateDump([&world](nlohmann::json& state) { DumpState(world, state); });
    InstallUiLocator(app);
    if (app.Options().bot) engine::Singleton<AutoplayBot>(world)->plan = app.Options().botPlan;
    if (const auto& insets = app.Options().safeInsets) {
        // A stand-in for a phone with a notch: adverts behave as on a desktop, the screen's
        // edges are covered as given.
        auto host = std::make_shared<TestHost>(world);
        host->android = false;
        host->safeInsets = {(*insets)[0], (*insets)[1], (*insets)[2], (*insets)[3]};
        world.Service<HostActivity>().Set(std::move(host));
    }
    // The screens keep clear of what the host says its screen's notch and corners cover.
    world.Service<engine::ui::UIStage>().SetSafeInsets(world.Service<HostActivity>().Get()->GetSafeInsets());
}

}  // namespace game
