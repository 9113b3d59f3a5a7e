#pragma once
#include "engine/core/layers.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

// GameMgr, NodePool.
void RegisterCoreComponents(engine::ComponentRegistry& registry);

// The game's layers: "Player" (the runners) and "Track" (the pieces).
inline constexpr int kPlayerLayer = 8;
inline constexpr int kTrackLayer = 9;
void DefineGameLayers(engine::Layers& layers);

}  // namespace game
