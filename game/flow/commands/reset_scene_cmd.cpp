#include "game/core/events.h"
#include "game/flow/commands/commands.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_manager.h"

namespace game {

// Replays the current level on the same layout.
void ResetSceneCmd::Excute(int32_t, const engine::EventArgs&) {
    UIManager::Instance()->HidePanel<UIGame>();
    SendArgs(EventID::LoadScene, false);
}

}  // namespace game
