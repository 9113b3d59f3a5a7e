#pragma once
// The track elements' component types, by the names the track templates use.

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterElementComponents(engine::ComponentRegistry& registry);

}  // namespace game
