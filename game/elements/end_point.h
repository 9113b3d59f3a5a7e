#pragma once
// A lane's finish: fires once per race for the runner that reaches it, re-armed at each start.
#include "engine/core/component.h"
#include "engine/flow/event_args.h"
#include "engine/physics/collision_listener.h"

namespace game {

class EndPoint : public engine::Component, public engine::CollisionListener {
  public:
    void OpenCollider(int32_t key, const engine::EventArgs& args);
    void OnTriggerEnter(engine::Collider& other) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
