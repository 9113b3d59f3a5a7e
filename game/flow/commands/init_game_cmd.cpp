#include "game/core/commands/commands.h"
#include "game/core/game_mgr.h"

namespace game {

// Prepares the game once: the first access builds the game state, which reads the catalogues;
// then the saved progress is loaded.
void InitGameCmd::Excute(int32_t, const engine::EventArgs&) {
    GameMgr::Instance()->InitData();
}

}  // namespace game
