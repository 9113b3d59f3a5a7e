#include "engine/app/engine_components.h"

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterAudioTypes(registry);
}

}  // namespace engine
