/*
 * Offers the call that adds the track's components to a registry.
 */
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterTrackComponents(engine::ComponentRegistry& registry);

}  // namespace game
