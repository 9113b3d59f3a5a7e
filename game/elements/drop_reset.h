#pragma once
// The parent of a group of drop blocks: whenever a runner is sent back to a check point, the
// blocks that fell are put back where they started, fixed again.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/flow/event_args.h"

namespace game {

class DropReset : public engine::Component {
  public:
    std::vector<engine::Vec3> dropBlockPos;

    void ResetDropBlocks(int32_t id, const engine::EventArgs& args);

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
