/*
 * Hands the caller's registry to the physics, rendering, audio and UI modules in turn; each adds
 * its own types, and nothing is kept here.
 */
#include "engine/app/engine_components.h"

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/ui/world_panel.h"

namespace engine {

void RegisterEngineComponents(ComponentRegistry& registry) {
    RegisterPhysicsComponents(registry);
    RegisterRenderComponents(registry);
    RegisterAudioTypes(registry);
    ui::RegisterUiComponents(registry);
}

}  // namespace engine
