#pragma once
// The drawing pad's settings on the root object: how sharply and how far the finger must turn
// before a stroke gets a new corner. While enabled it also reports the primary pointer's
// down, held and up frames on the bus.
#include "engine/core/component.h"

namespace game {

class DrawLine : public engine::Component {
  public:
    DrawLine();

    float minCheckAngle;  // degrees
    float minDistance;    // world units

  protected:
    void Update() override;
};

}  // namespace game
