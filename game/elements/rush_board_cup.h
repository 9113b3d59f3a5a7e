#pragma once
// The cup on a rush board: its spray bursts each time the board is crossed.
#include "engine/core/component.h"

namespace game {

class RushBoardCup : public engine::Component {
  public:
    void Spray();

  protected:
    void Start() override;
};

}  // namespace game
