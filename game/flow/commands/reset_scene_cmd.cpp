#include "game/core/commands/commands.h"
#include "game/core/events.h"

namespace game {

// Replays the current level on the same layout.
void ResetSceneCmd::Excute(int32_t, const engine::EventArgs&) {
    SendArgs(EventID::LoadScene, false);
}

}  // namespace game
