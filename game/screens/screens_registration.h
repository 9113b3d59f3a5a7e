#pragma once
// The scene component types of the screens, for templates and scenes.

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterScreenComponents(engine::ComponentRegistry& registry);

}  // namespace game
