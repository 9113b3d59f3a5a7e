#pragma once
// A model that spins about its own up axis.
#include "engine/core/component.h"

namespace game {

class ModelRotate : public engine::Component {
  public:
    float RotSpeed = 120;

  protected:
    void Update() override;
};

}  // namespace game
