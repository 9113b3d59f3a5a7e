#pragma once
// The computer runner's controller: new ready-made legs now and then.
#include "engine/core/component.h"

namespace game {

class AICtrl : public engine::Component {
  public:
    float MinTime = 5;
    float MaxTime = 12;
    float currentTime = 0;

  protected:
    void OnEnable() override;
    void Update() override;
};

}  // namespace game
