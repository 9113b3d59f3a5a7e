#include "game/screens/ui_loading.h"

#include <string>

#include "engine/core/log.h"
#include "game/core/event_id.h"

namespace game {

std::vector<int32_t> UILoading::EventList() {
    return {int32_t(EventID::BgChange)};
}

void UILoading::HandleEvent(int32_t key, const engine::EventArgs& args) {
    if (EventID(key) == EventID::BgChange) backgroundIndex_ = args.Int(0).value_or(0);
}

void UILoading::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
    if (!UIObject) return;
    if (engine::ui::GObject* n5 = UIObject->GetChild("n5")) gProgressBar = n5->As<engine::ui::GProgressBar>();
    if (engine::ui::GObject* n7 = UIObject->GetChild("n7")) bg = n7->As<engine::ui::GLoader>();
    if (!gProgressBar) engine::Log::Error("UILoading: the layout has no progress bar n5");
    if (!bg) engine::Log::Error("UILoading: the layout has no loader n7");
}

void UILoading::Show() {
    UIPanel::Show();
    // Asked for at each Show, so the picture follows the source; index 2 gives "bg2".
    if (bg) bg->SetURL("bg" + std::to_string(BackgroundIndex()));
}

engine::TweenHandle UILoading::Progress(double value, double time) {
    // Without a bar nothing is tweened and the caller gets an empty handle.
    if (!gProgressBar) return {};
    return gProgressBar->TweenValue(value, time);
}

void UILoading::Progress(double value) {
    if (gProgressBar) gProgressBar->SetValue(value);
}

}  // namespace game
