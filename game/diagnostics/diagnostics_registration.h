#pragma once
#include "engine/core/component_registry.h"

namespace game {

// The preview scenes' components: RunnerPreview, ScreenPreview.
void RegisterDiagnosticsComponents(engine::ComponentRegistry& registry);

}  // namespace game
