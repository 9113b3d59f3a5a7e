#pragma once
// A model that spins about its own up axis.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class ModelRotate : public engine::Component {
  public:
    float RotSpeed = 120;

  protected:
    void Update() override;

  private:
    // The last frame's turn and the angle it was made for.
    bool stepMade_ = false;
    float stepDegrees_ = 0;
    engine::Quat step_{1, 0, 0, 0};
};

}  // namespace game
