#pragma once
// The scene's light: one directional light shining along its object's +Z, and an
// environment with the ambient light and the fog. A scene without them gets the house look:
// a warm light from the upper left, soft ambient and gentle fog towards the horizon.
#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

struct Lighting;

class Light : public Component {
  public:
    Color color = Color::FromHex(0xFFF1DC);
    float intensity = 0.75f;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class Environment : public Component {
  public:
    Color ambientSky = Color::FromHex(0xC9DDF0);
    Color ambientGround = Color::FromHex(0x9C9488);
    float ambientIntensity = 0.6f;
    bool fog = true;
    Color fogColor = Color::FromHex(0xDCEBF5);
    float fogStart = 35;
    float fogEnd = 160;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class World;
// The lighting a frame of this world uses: the first live light and environment, or the defaults.
Lighting CurrentLighting(const World& world);

}  // namespace engine
