/*
 * Components enter the render system's live lists when enabled and leave them when disabled.
 * CurrentLighting starts from the defaults of Lighting and overwrites them with values from those
 * lists. It reads the lists on every call, so edits to a listed component show in the next result.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"

namespace engine {

void Light::OnEnable() {
    RenderLists::Add(GetWorld().Service<RenderSystem>().Live().lights, this);
}
void Light::OnDisable() {
    if (auto* system = GetWorld().FindService<RenderSystem>())
        RenderLists::Remove(system->Live().lights, this);
}
void Environment::OnEnable() {
    RenderLists::Add(GetWorld().Service<RenderSystem>().Live().environments, this);
}
void Environment::OnDisable() {
    // Without a render system there is no list to leave, so disabling does nothing.
    if (auto* system = GetWorld().FindService<RenderSystem>())
        RenderLists::Remove(system->Live().environments, this);
}

Lighting CurrentLighting(const World& world) {
    Lighting lighting;
    const RenderSystem* system = world.FindService<RenderSystem>();
    if (!system) return lighting;
    const RenderLists& registry = system->Live();
    if (!registry.lights.empty()) {
        const Light* light = registry.lights.front();
        // Forward is the way the light travels, and toLight points back against it: a forward of
        // (0, -1, 0) gives (0, 1, 0).
        lighting.toLight = -glm::normalize(light->GetTransform().Forward());
        lighting.lightColor = light->color;
        lighting.intensity = light->intensity;
    }
    // Chosen independently of the light, so a world with only a Light keeps the default ambient
    // and fog.
    if (!registry.environments.empty()) {
        const Environment* env = registry.environments.front();
        lighting.ambientSky = env->ambientSky;
        lighting.ambientGround = env->ambientGround;
        lighting.ambientIntensity = env->ambientIntensity;
        lighting.fog = env->fog;
        lighting.fogColor = env->fogColor;
        lighting.fogStart = env->fogStart;
        lighting.fogEnd = env->fogEnd;
    }
    return lighting;
}

}  // namespace engine
