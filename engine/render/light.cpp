#include "engine/render/light.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_registry.h"

namespace engine {

void Light::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetWorld()).lights, this);
}
void Light::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetWorld()).lights, this);
}
void Environment::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetWorld()).environments, this);
}
void Environment::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetWorld()).environments, this);
}

Lighting CurrentLighting(const World& world) {
    Lighting lighting;
    RenderRegistry& registry = RenderRegistry::Of(world);
    if (!registry.lights.empty()) {
        const Light* light = registry.lights.front();
        lighting.toLight = -glm::normalize(light->GetTransform().Forward());
        lighting.lightColor = light->color;
        lighting.intensity = light->intensity;
    }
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
