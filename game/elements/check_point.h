#pragma once
// A check point: the first time its lane's runner passes, that runner's return point moves here
// and the marker plays its animation.
#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace game {

class CheckPoint : public engine::Component, public engine::CollisionListener {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
