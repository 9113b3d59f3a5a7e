/*
 * Shows one message at a time in a reused popup window. ShowMsg stores the text, brings the window
 * up and starts the timer that hides it; OnShown writes the stored text into the label.
 */
#include "game/screens/ui_tip.h"
#include "engine/flow/timers.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/screens/pop_animation.h"
#include "game/screens/ui_manager.h"

namespace game {

UITIp::UITIp() {
    SetName(kContent);
}

void UITIp::OnInit() {
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    if (GComponent* content = ContentPane()) {
        if (engine::ui::GObject* n1 = content->GetChild("n1")) tipText = n1->As<engine::ui::GTextField>();
    }
    if (!tipText) engine::Log::Error("UITIp: the layout TipBox has no text field n1");
    Center();
}

void UITIp::ShowMsg(const std::string& text, float time) {
    // Stored before Show, because OnShown takes the text from here.
    msg = text;
    // Already up: the pop-in that writes the text does not run again, so write it now.
    const bool alreadyUp = IsShowing() && !IsHiding();
    Show();
    if (alreadyUp && tipText) tipText->SetText(msg);
    // Drops the previous message's deadline: with one shown at 0 s for 2 s and another at 1.5 s
    // for 2 s, the toast hides at 3.5 s, not at 2 s.
    timer.Cancel();
    timer = engine::World::Current().Service<engine::Timers>().After(
        time, [this] { Hide(); }, engine::Clock::Real, engine::Ref<engine::Trackable>(this));
}

void UITIp::OnShown() {
    if (tipText) tipText->SetText(msg);
}

void UITIp::DoShowAnimation() {
    PlayPopIn(*this);
}

void UITIp::DoHideAnimation() {
    PlayPopOut(*this);
}

}  // namespace game
