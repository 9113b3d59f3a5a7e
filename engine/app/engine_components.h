#pragma once
#include "engine/core/component_registry.h"

namespace engine {

// Every component type the engine offers to templates: physics, rendering, sound, UI.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
