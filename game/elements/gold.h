#pragma once
// A spinning coin; either runner that touches it collects it. What turns is its "Spin" child,
// the coin's pictures, when it has one: its collider then stays still, which costs the physics
// nothing a step, and what the coin touches does not hang on how far it has turned. A coin
// without one turns whole.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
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
    engine::Transform* turning_ = nullptr;
    engine::Quat rotation_{1, 0, 0, 0};  // what turns, its own before any spin
};

}  // namespace game
