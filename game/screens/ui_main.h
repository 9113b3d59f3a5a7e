#pragma once
// The home screen between races: the gold, the path of the current five levels, the pulsing
// start button, the shop and the settings with the music switch.
#include <cstdint>
#include <vector>

#include "engine/flow/event_args.h"
#include "game/screens/ui_panel.h"

namespace game {

class UIMain : public UIPanel {
  public:
    UIMain() = default;

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    using UIPanel::Show;
    void Show() override;
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;
};

}  // namespace game
