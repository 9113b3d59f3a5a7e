/*
 * Enters the level builder in the given registry under the name "LevelCreate".
 */
#include "game/track/track_registration.h"

#include "engine/core/component_registry.h"
#include "game/track/level_create.h"

namespace game {

void RegisterTrackComponents(engine::ComponentRegistry& registry) {
    registry.Register<LevelCreate>("LevelCreate");
}

}  // namespace game
