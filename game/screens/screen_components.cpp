/*
 * Registers the engine's own UI component types first and then UIManager under the name
 * "UIManager".
 */
#include "game/screens/screen_components.h"

#include "engine/ui/world_panel.h"
#include "game/screens/ui_manager.h"

namespace game {

void RegisterScreenComponents(engine::ComponentRegistry& registry) {
    engine::ui::RegisterUiComponents(registry);
    registry.Register<UIManager>("UIManager");
}

}  // namespace game
