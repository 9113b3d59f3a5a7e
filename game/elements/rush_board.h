#pragma once
// A board of the rush run after the finish: it shows its bonus on a label in the world, lights
// up when a runner crosses it, and the last board the human runner crosses sets the bonus.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/collision_listener.h"

namespace engine::ui {
class WorldPanel;
}

namespace game {

class RushBoard : public engine::Component, public engine::CollisionListener {
  public:
    int32_t Gold = 10;
    engine::ui::WorldPanel* uiPanel = nullptr;

    void OnTriggerEnter(engine::Collider& other) override;

  protected:
    void Start() override;
};

}  // namespace game
