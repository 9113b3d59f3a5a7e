#pragma once
// Announces a skin the player has just gained, with its model turning, over the reward panel.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/go_wrapper.h"
#include "engine/ui/window.h"

namespace engine::ui {
class GButton;
class GGraph;
}  // namespace engine::ui

namespace game {

class GetSkinWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIGetSkin";
    // Where the new skin's model stands in the window's holder.
    static constexpr engine::Vec3 kModelPosition{340, -300, 1200};
    GetSkinWindow();

    // Shows the window (building it the first time) with this skin's model, in place of any
    // model it showed before.
    void ShowSkin(const std::string& skinName);

    engine::ui::GGraph* skinGraph = nullptr;  // "n11"
    std::shared_ptr<engine::ui::GoWrapper> goWrapper;
    engine::ui::GButton* enterBtn = nullptr;  // "n8"

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
};

}  // namespace game
