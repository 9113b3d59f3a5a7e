#include "game/core/commands/commands.h"
#include "game/core/game_mgr.h"

namespace game {

// Crowns the leader while a race runs: the runner further along +x, "Player2" on a tie.
void PlayerPosChangeCmd::Excute(int32_t, const engine::EventArgs&) {
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData() || mgr->IsGoldLevel() || !mgr->IsMatching()) return;
    engine::SceneObject* p1 = mgr->GetPlayer("Player1");
    engine::SceneObject* p2 = mgr->GetPlayer("Player2");
    if (!p1 || !p2) return;
    const float x1 = p1->GetTransform().Position().x;
    const float x2 = p2->GetTransform().Position().x;
    mgr->SetFirstPlayer(x1 > x2 ? p1 : p2);
}

}  // namespace game
