#include "game/core/commands/commands.h"

namespace game {

// Level loading needs the level builder, the runners and the screens; until they are in the
// game, the event is only delivered.
void LoadSceneCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
