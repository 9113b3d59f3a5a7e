#pragma once
// The race screen: both runners' progress, the level numbers, the matching message and the
// count-down, the reset button, and the drawing pad on which the player draws the legs.
#include <cstdint>
#include <vector>

#include "engine/flow/event_args.h"
#include "game/screens/ui_panel.h"

namespace game {

class UIGame : public UIPanel {
  public:
    UIGame() = default;

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    using UIPanel::Show;
    void Show() override;
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;
};

}  // namespace game
