#include "game/core/commands/commands.h"

namespace game {

// Hands each stroke to the human runner's view once runners have one.
void SetLegsCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
