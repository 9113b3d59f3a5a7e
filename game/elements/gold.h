#pragma once
// A spinning coin; either runner that touches it collects it.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class Gold : public engine::Component, public engine::CollisionListener {
  public:
    float speed = 360;

    void OnTriggerEnter(engine::Collider& other) override;

  protected:
    void Update() override;
};

}  // namespace game
