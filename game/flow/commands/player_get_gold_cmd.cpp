#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/flow/commands/commands.h"

namespace game {

void PlayerGetGoldCmd::Excute(int32_t, const engine::EventArgs& args) {
    GameMgr* mgr = GameMgr::Instance();
    mgr->SetTempGoldNum(mgr->TempGoldNum() + args.Int(0).value_or(0) * rules::kGoldPerPickUp);
}

}  // namespace game
