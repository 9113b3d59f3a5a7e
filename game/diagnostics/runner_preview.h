#pragma once
// A developer scene's driver: dresses a runner and gives it legs from a stroke, so the runner
// can be looked at (and, with `run`, watched racing) without playing up to it.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class RunnerPreview : public engine::Component {
  public:
    std::string skin = "PIG";
    std::vector<engine::Vec3> stroke = {{0, 0, 0}, {2, -1.5f, 0}, {4.5f, -1.8f, 0}};
    bool run = false;

  protected:
    void Start() override;
};

}  // namespace game
