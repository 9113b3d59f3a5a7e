#include "game/core/commands/commands.h"

namespace game {

// The payout flies coins to the result screen's gold label before paying.
void GameSettleCmd::Excute(int32_t, const engine::EventArgs&) {}

}  // namespace game
