#include "game/core/commands/commands.h"

namespace game {

// Arming the race needs the screens and the runners.
void MatchPreCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
