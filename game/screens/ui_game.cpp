#include "game/screens/ui_game.h"

namespace game {

void UIGame::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
}

void UIGame::Show() {
    UIPanel::Show();
}

std::vector<int32_t> UIGame::EventList() {
    return {};
}

void UIGame::HandleEvent(int32_t, const engine::EventArgs&) {}

}  // namespace game
