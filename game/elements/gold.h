#pragma once
// A spinning coin; either runner that touches it collects it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collision_listener.h"

namespace game {

class CoinSpin;

class Gold : public engine::Component, public engine::CollisionListener {
  public:
    float speed = 360;  // degrees a second about the coin's up

    void OnTriggerEnter(engine::Collider& other) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    CoinSpin* spin_ = nullptr;
    engine::Quat rotation_{1, 0, 0, 0};  // the coin's own, before any spin
};

}  // namespace game
