#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The preview scenes' components: RunnerPreview, ScreenPreview, TrackPreview.
void RegisterDiagnosticsComponents(engine::ComponentRegistry& registry);

}  // namespace game
