#pragma once

namespace engine {

class ComponentRegistry;

// Every component type the engine offers to templates: physics, rendering, sound, UI. The app
// calls it once as it is made; tests that build a bare world call it themselves.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
