#pragma once
// A model that spins about its own up axis. It is only looked at: the engine makes its turns
// when something may see them (engine::LookOnlyTurn).
#include "engine/core/component.h"
#include "engine/render/look_only_turn.h"

namespace game {

class ModelRotate : public engine::Component {
  public:
    float RotSpeed = 120;

  protected:
    void Update() override;

  private:
    engine::LookOnlyTurn turn_;
};

}  // namespace game
