#include "game/screens/ui_reward.h"

namespace game {

void UIReward::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
    boxWindow_ = std::make_shared<BoxWindow>();
    winWindow_ = std::make_shared<WinWindow>();
    failedWindow_ = std::make_shared<UIFailedWindow>();
}

void UIReward::Show() {
    UIPanel::Show();
}

void UIReward::Show(const engine::EventArgs& args) {
    UIPanel::Show(args);
}

std::vector<int32_t> UIReward::EventList() {
    return {};
}

void UIReward::HandleEvent(int32_t, const engine::EventArgs&) {}

engine::Vec3 UIReward::GetLabelPos() const {
    return {0.0f, 0.0f, 0.0f};
}

}  // namespace game
