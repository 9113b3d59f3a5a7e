#pragma once
// A decoration that turns about the world's vertical, keeping the tilt it was placed with.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class Rotate : public engine::Component {
  public:
    float RotSpeed = 100;
    engine::Vec3 angle{0.f};

  protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
