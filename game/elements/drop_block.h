#pragma once
// A block that falls a moment after something other than a neighbouring block lands on it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class DropBlock : public engine::Component, public engine::CollisionListener {
  public:
    float Time = 1.0f;

    void OnCollisionEnter(const engine::Collision& collision) override;
    // Put back in place: the touches before it drop the block no more.
    void Reset() { ++resets_; }

  private:
    uint32_t resets_ = 0;  // the timers of earlier touches see it moved on and do nothing
};

}  // namespace game
