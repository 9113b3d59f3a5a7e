#pragma once
#include "engine/core/component_registry.h"

namespace game {

void RegisterRunnerComponents(engine::ComponentRegistry& registry);

}  // namespace game
