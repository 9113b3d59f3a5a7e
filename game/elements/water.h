#pragma once
// A pool: a runner's body in it is lifted and slowed, and runs freely again once out.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/collision_listener.h"

namespace engine {
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace game {

class Water : public engine::Component, public engine::CollisionListener {
  public:
    engine::SceneObject* water = nullptr;
    float waterY = 0;
    float density = 1;
    float g = 9.8f;
    float waterDrag = 5;
    engine::Ref<engine::Rigidbody> enterRigid;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The lift of the body in the water, for this physics step.
    void calFloatage();

  protected:
    void Start() override;
    void FixedUpdate() override;
};

}  // namespace game
