/*
 * Binds the name "SDKManager" to the bridge component in the given registry.
 */
#include "game/services/services_registration.h"

#include "game/services/sdk_manager.h"

namespace game {

void RegisterServiceComponents(engine::ComponentRegistry& registry) {
    registry.Register<SDKManager>("SDKManager");
}

}  // namespace game
