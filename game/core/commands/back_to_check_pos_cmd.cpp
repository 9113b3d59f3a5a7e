#include "game/core/commands/commands.h"

namespace game {

// Returning a runner needs the check points of the level builder.
void BackToCheckPosCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
