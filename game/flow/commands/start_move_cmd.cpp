#include "game/flow/commands/commands.h"

namespace game {

// Nobody raises StartMove; the command exists so that the number keeps its place.
void StartMoveCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
