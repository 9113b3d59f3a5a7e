#include "game/diagnostics/screen_preview.h"

#include <array>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/flow/timers.h"
#include "engine/render/camera.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/core/rules.h"
#include "game/runner/player_view.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_reward.h"
#include "game/screens/ui_skin.h"
#include "game/track/level_create.h"

namespace game {

namespace {
constexpr std::array<const char*, 9> kModes = {"loading", "toast",  "shop",  "home",   "race",
                                               "win",     "failed", "chest", "getskin"};
}  // namespace

void ScreenPreview::Start() {
    // A misspelt mode would otherwise show the plain loading screen as if it were the one asked for.
    if (std::find(kModes.begin(), kModes.end(), mode) == kModes.end()) {
        engine::Log::Error("ScreenPreview: unknown mode \"" + mode +
                           "\" (loading, toast, shop, home, race, win, failed, chest or getskin)");
        return;
    }
    UIManager* screens = UIManager::Instance();
    screens->SetResolution(1080, 1920);
    GameMgr* mgr = GameMgr::Instance();
    if (mode == "shop") {
        // The player's own progress, read and never changed: a preview must not spend a save.
        if (!mgr->HasPlayerData()) mgr->InitData();
        screens->OpenPanel<UISkin>("UISkin");
        return;
    }
    if (!mgr->HasPlayerData()) mgr->InitData();
    mgr->GetPlayerData().SetLevel(level);
    mgr->GetPlayerData().SetGoldNumber(gold);

    if (mode == "home" || mode == "win" || mode == "failed" || mode == "chest" || mode == "getskin") {
        // The panels are driven directly: sending the game's events would start its commands.
        if (UIMain* home = screens->OpenPanel<UIMain>("UIMain")) {
            home->GoldChange(mgr->GetPlayerData());
            home->LevelChange(level);
        }
        if (mode == "win") {
            mgr->SetTempGoldNum(gold / 10);
            mgr->RushGold = 30;
        }
        if (mode == "chest") mgr->RushGold = 30;
        UIReward* reward = mode == "home" ? nullptr : screens->AddPanel<UIReward>("UIReward");
        if (!reward) return;
        if (mode == "getskin") {
            reward->Show(engine::MakeArgs(int32_t(2), skin));
        } else if (mode == "chest") {
            // The window alone, as the settlement shows it; the taps at once, or one every
            // `tapEvery` real seconds as a finger gives them, to catch the chest opening.
            if (BoxWindow* chest = reward->boxWindow()) {
                chest->Show();
                if (tapEvery <= 0) {
                    for (int32_t i = 0; i < taps; ++i)
                        chest->ClickBox();
                } else {
                    // Runs on with nothing to do once the taps are given, until the window goes.
                    auto left = std::make_shared<int32_t>(taps);
                    GetWorld().Service<engine::Timers>().Every(
                        tapEvery,
                        [chest, left] {
                            if (*left <= 0) return;
                            --*left;
                            chest->ClickBox();
                        },
                        engine::Clock::Real, engine::Ref<engine::Trackable>(chest));
                }
            }
        } else {
            reward->Show(engine::MakeArgs(int32_t(mode == "win" ? 3 : 4)));
        }
        return;
    }
    if (mode == "race") {
        BuildRace();
        if (UIGame* race = screens->OpenPanel<UIGame>("UIGame")) {
            race->LoadScene();
            race->MatchPre();
        }
        return;
    }
    // AddPanel names a layout the package lacks in the log.
    if (auto* loading = screens->AddPanel<UILoading>("UILoading")) {
        // The picture as the race background announces it; no command listens.
        SendArgs(EventID::BgChange, int32_t(background));
        loading->Show();
        loading->Progress(progress);
    }
    if (mode == "toast") UIManager::ShowTip(tip, 5);
}

void ScreenPreview::BuildRace() {
    engine::SceneObject* root = GameRoot();
    if (!root) {
        engine::Log::Error("ScreenPreview: the race needs a GameRoot object");
        return;
    }
    auto* levels = root->GetComponent<LevelCreate>();
    if (!levels) levels = root->AddComponent<LevelCreate>();
    levels->LoadAllLevels();
    levels->CreaLevelInfo(level);
    const bool goldLevel = rules::IsGoldLevel(level);
    levels->CreateLevel(rules::kHuman, rules::kHumanLaneZ);
    if (!goldLevel) levels->CreateLevel(rules::kComputer, rules::kComputerLaneZ);
    for (const char* id : rules::kRunners) {
        if (goldLevel && std::string(id) == rules::kComputer) continue;
        engine::SceneObject* runner = GameMgr::Instance()->CreatePlayer(id);
        if (!runner) continue;
        runner->GetTransform().SetPosition(levels->GetStartPos(id));
        auto* view = runner->GetComponent<PlayerView>();
        if (!view) continue;
        GameMgr* mgr = GameMgr::Instance();
        engine::SceneObject* body = nullptr;
        if (std::string(id) == rules::kHuman) {
            body = GetWorld().Instantiate(mgr->GetPlayerData().UseSkinName().value_or("PIG"));
        } else if (auto skin = mgr->GetRandomSkin()) {
            body = GetWorld().Instantiate(*skin);
        }
        if (body) view->SetBody(body);
        view->SetRamdomLeg();
    }
    // Where the follow camera holds the human runner.
    if (engine::Camera* camera = engine::Camera::Main())
        camera->GetTransform().SetPosition(levels->GetStartPos(rules::kHuman) +
                                           engine::Vec3(-3.6f, 3.f, -16.f));
}

}  // namespace game
