#pragma once
#include "engine/core/component.h"

namespace game {

// On a skin template: show the model at this uniform scale instead of fitting it to the body.
class MeshOffset : public engine::Component {
  public:
    float Size = 1;
};

}  // namespace game
