#include "game/core/commands/commands.h"

namespace game {

// Choosing the result window needs the result screen.
void StartSettleCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
