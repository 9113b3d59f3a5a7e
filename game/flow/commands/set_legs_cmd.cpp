#include "game/core/commands/commands.h"

namespace game {

void SetLegsCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
