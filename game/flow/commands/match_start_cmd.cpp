#include "game/core/commands/commands.h"
#include "game/core/game_mgr.h"

namespace game {

// Resets the race state before any other handler of MatchStart sees the event.
void MatchStartCmd::Excute(int32_t, const engine::EventArgs&) {
    GameMgr* mgr = GameMgr::Instance();
    mgr->SetFirstPlayer(nullptr);
    mgr->SetWinPlayer(nullptr);
    mgr->SetIsMatching(true);
    mgr->SetTempGoldNum(0);
    mgr->RushGold = 0;
    mgr->BoxGoldNum = 0;
}

}  // namespace game
