#pragma once
// A block that falls a moment after something other than a neighbouring block lands on it.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class DropBlock : public engine::Component, public engine::CollisionListener {
  public:
    float Time = 1.0f;

    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace game
