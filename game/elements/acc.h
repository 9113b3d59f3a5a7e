#pragma once
// An accelerator: the runner that takes it spins and drives faster for a while; it is used up.
#include <memory>

#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace engine {
class AudioClip;
}

namespace game {

class Acc : public engine::Component, public engine::CollisionListener {
  public:
    float Multiple = 1.0f;
    float Time = 3.0f;

    void OnTriggerEnter(engine::Collider& other) override;

  protected:
    void Awake() override;

  private:
    // Found and read with the level, not in the frame a runner takes the boost.
    std::shared_ptr<const engine::AudioClip> takenSound_, boostSound_;
};

}  // namespace game
