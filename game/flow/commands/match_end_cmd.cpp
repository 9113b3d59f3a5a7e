#include "game/core/commands/commands.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"

namespace game {

// The first runner in is the winner; a second finish of the same race changes nothing.
void MatchEndCmd::Excute(int32_t, const engine::EventArgs& args) {
    GameMgr* mgr = GameMgr::Instance();
    mgr->SetIsMatching(false);
    if (!mgr->WinPlayer()) {
        mgr->SetWinPlayer(args.Object(0));
        SendArgs(EventID::PlayerWin, mgr->WinPlayer());
    }
}

}  // namespace game
