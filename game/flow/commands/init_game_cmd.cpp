#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_reward.h"
#include "game/screens/ui_skin.h"
#include "game/track/level_create.h"

namespace game {

// Prepares the game once: the first access builds the game state, which reads the catalogues;
// the saved progress is loaded, the human runner and every screen are made, and the track
// templates load behind the loading screen before the first level is laid out.
void InitGameCmd::Excute(int32_t, const engine::EventArgs&) {
    GameMgr::Instance()->InitData();
    flow::SetPadEnabled(false);
    if (!flow::CreateRunner(flow::kHuman)) {
        GameMgr::Instance()->GetWorld().Fail("cannot play without a runner: the game stops");
        return;
    }

    // Made once, kept for the whole run; each subscribes to its events as it is made.
    UIManager* ui = UIManager::Instance();
    ui->AddPanel<UIMain>("UIMain");
    ui->AddPanel<UISkin>("UISkin");
    ui->AddPanel<UIReward>("UIReward");
    ui->AddPanel<UIGame>("UIGame");
    if (UILoading* loading = ui->AddPanel<UILoading>("UILoading")) {
        loading->Show();
        loading->Progress(0);
    }

    if (LevelCreate* builder = flow::Builder())
        builder->LoadLevelAsync([] { SendArgs(EventID::LoadScene, true); });
}

}  // namespace game
