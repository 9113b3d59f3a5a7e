/*
 * Declares the single entry point that registers the runner components.
 */
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterRunnerComponents(engine::ComponentRegistry& registry);

}  // namespace game
