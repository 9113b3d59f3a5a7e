#pragma once
#include "engine/core/component_registry.h"

namespace game {

// The host bridge and the service layer's components.
void RegisterServiceComponents(engine::ComponentRegistry& registry);

}  // namespace game
