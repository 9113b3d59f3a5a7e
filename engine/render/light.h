#pragma once
// The scene's light: one directional light shining along its object's +Z, and an
// environment with the ambient light and the fog. A scene without them gets the house look:
// a warm light from the upper left, soft ambient and gentle fog towards the horizon.
#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/render_frame.h"

namespace engine {

class Light : public Component {
  public:
    // The house look is defined once, by Lighting's defaults.
    Color color = Lighting{}.lightColor;
    float intensity = Lighting{}.intensity;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class Environment : public Component {
  public:
    Color ambientSky = Lighting{}.ambientSky;
    Color ambientGround = Lighting{}.ambientGround;
    float ambientIntensity = Lighting{}.ambientIntensity;
    bool fog = Lighting{}.fog;
    Color fogColor = Lighting{}.fogColor;
    float fogStart = Lighting{}.fogStart;
    float fogEnd = Lighting{}.fogEnd;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class World;
// The lighting a frame of this world uses: the first live light and environment, or the defaults.
Lighting CurrentLighting(const World& world);

}  // namespace engine
