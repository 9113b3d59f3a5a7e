#pragma once
// An accelerator: the runner that takes it spins and drives faster for a while; it is used up.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class Acc : public engine::Component, public engine::CollisionListener {
  public:
    float Multiple = 1.0f;
    float Time = 3.0f;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
