#pragma once
// The scene component types of the screens, for templates and scenes.
#include "engine/core/component_registry.h"

namespace game {

void RegisterScreenComponents(engine::ComponentRegistry& registry);

}  // namespace game
