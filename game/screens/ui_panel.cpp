#include "game/screens/ui_panel.h"
#include "engine/ui/ui_stage.h"

#include "engine/ui/g_root.h"

namespace game {

void UIPanel::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIObject = std::move(gComponent);
    if (!UIObject) return;
    // The full screen is the root's fit rectangle; the root keeps the panel on it.
    engine::World::Current().Service<engine::ui::UIStage>().Root()->FitToScreen(UIObject.get());
}

void UIPanel::Show() {
    if (UIObject) engine::World::Current().Service<engine::ui::UIStage>().Root()->AddChild(UIObject);
}

// Calls the virtual Show(), so a derived override of it runs from here too.
void UIPanel::Show(const engine::EventArgs&) {
    Show();
}

void UIPanel::Hide() {
    // The parent test makes hiding a hidden panel do nothing.
    if (UIObject && UIObject->Parent() == engine::World::Current().Service<engine::ui::UIStage>().Root())
        UIObject->RemoveFromParent();
}

void UIPanel::OnDispose() {}

std::vector<int32_t> UIPanel::EventList() {
    return {};
}

void UIPanel::HandleEvent(int32_t, const engine::EventArgs&) {}

bool UIPanel::IsShown() const {
    return UIObject && UIObject->Parent() == engine::World::Current().Service<engine::ui::UIStage>().Root();
}

}  // namespace game
