#pragma once
// A push port: while a runner's body is inside, it is pushed along the race axis, forward or
// back, whatever its weight.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class ReversePort : public engine::Component, public engine::CollisionListener {
  public:
    float Force = 100;
    bool isReverse = false;

    void OnTriggerStay(engine::Collider& other) override;
};

}  // namespace game
