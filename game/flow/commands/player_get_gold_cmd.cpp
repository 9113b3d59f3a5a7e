#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"

namespace game {

// Every pick-up is worth 10 gold, whichever runner touched it.
void PlayerGetGoldCmd::Excute(int32_t, const engine::EventArgs& args) {
    GameMgr* mgr = GameMgr::Instance();
    mgr->SetTempGoldNum(mgr->TempGoldNum() + args.Int(0).value_or(0) * 10);
}

}  // namespace game
