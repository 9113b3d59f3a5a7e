#pragma once
// A zone over a drop where a runner's body loses its forward drive, so it falls rather than
// sails across.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class DropPlayer : public engine::Component, public engine::CollisionListener {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
