#pragma once
// Fire sends a runner whose body touches it back to its last check point; legs pass through.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class Fire : public engine::Component, public engine::CollisionListener {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
