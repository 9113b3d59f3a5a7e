#pragma once
// The game's part of a world: every game folder's component types, in the order of the layers
// (core first), and the game's layers. The app's engine types come with the App itself.
#include "engine/core/world.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry);
// Component types, layers, font families and the table of commands: what a world needs before
// it loads a game scene or template.
void PrepareWorld(engine::World& world);

}  // namespace game
