#include "game/screens/ui_main.h"

namespace game {

void UIMain::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
}

void UIMain::Show() {
    UIPanel::Show();
}

std::vector<int32_t> UIMain::EventList() {
    return {};
}

void UIMain::HandleEvent(int32_t, const engine::EventArgs&) {}

}  // namespace game
