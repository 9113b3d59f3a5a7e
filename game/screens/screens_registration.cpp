/*
 * Adds UIManager to the given component registry under the name "UIManager".
 */
#include "game/screens/screens_registration.h"

#include "engine/core/component_registry.h"
#include "game/screens/ui_manager.h"

namespace game {

void RegisterScreenComponents(engine::ComponentRegistry& registry) {
    registry.Register<UIManager>("UIManager");
}

}  // namespace game
