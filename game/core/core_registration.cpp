/*
 * Registers the core component types by name and labels layer 8 "Player" and layer 9 "Track" in
 * the layer table it is given.
 */
#include "game/core/core_registration.h"

#include "engine/core/component_registry.h"
#include "game/core/game_mgr.h"
#include "game/core/node_pool.h"

namespace game {

void RegisterCoreComponents(engine::ComponentRegistry& registry) {
    registry.Register<GameMgr>("GameMgr");
    registry.Register<NodePool>("NodePool");
}

void DefineGameLayers(engine::Layers& layers) {
    layers.Define(kPlayerLayer, "Player");
    layers.Define(kTrackLayer, "Track");
}

}  // namespace game
