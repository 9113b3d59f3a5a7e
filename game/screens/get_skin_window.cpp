/*
 * Shows a gained skin as a turning model in a modal window that pops in and shrinks away. ShowSkin
 * opens the window and then fills goWrapper, the holder that OnInit hangs on the layout's graph.
 * Hiding destroys the model at once but keeps the holder, so the same window can show another skin
 * later.
 */
#include "game/screens/get_skin_window.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_graph.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/screens/pop_animation.h"
#include "game/screens/preview_model.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_reward.h"
#include "game/services/sdk_manager.h"

namespace game {

GetSkinWindow::GetSkinWindow() {
    SetName(kContent);
}

// A missing graph or button is logged and the rest still gets built. goWrapper is created either
// way, so later code tests the holder and not the graph.
void GetSkinWindow::OnInit() {
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    GComponent* content = ContentPane();
    engine::ui::GObject* graph = content ? content->GetChild("n11") : nullptr;
    skinGraph = graph ? graph->As<engine::ui::GGraph>() : nullptr;
    goWrapper = std::make_shared<engine::ui::GoWrapper>();
    if (skinGraph)
        skinGraph->SetNativeObject(goWrapper);
    else
        engine::Log::Error("GetSkinWindow: the layout has no model holder n11");
    engine::ui::GObject* enter = content ? content->GetChild("n8") : nullptr;
    enterBtn = enter ? enter->As<engine::ui::GButton>() : nullptr;
    if (enterBtn)
        enterBtn->OnClick().Add([this](engine::ui::EventContext&) {
            // The reward panel beneath is closed together with this window.
            UIManager::Instance()->HidePanel<UIReward>();
            Hide();
        });
    else
        engine::Log::Error("GetSkinWindow: the layout has no button n8");
    MakeFullScreen();
    Center();
}

void GetSkinWindow::DoShowAnimation() {
    SetModal(true);
    AudioManager::Instance()->PlaySound(Consts::AS_GetReward);
    SDKManager::Instance().ShowPage();
    PlayPopIn(*this);
}

void GetSkinWindow::DoHideAnimation() {
    if (goWrapper) {
        // The target is cleared right after the model is destroyed; otherwise the next
        // PreviewModel call would find the stale pointer and destroy it again.
        if (engine::SceneObject* model = goWrapper->WrapTarget()) engine::World::Current().Destroy(model);
        goWrapper->SetWrapTarget(nullptr, false);
    }
    // Not PlayPopOut, because the window has to stay modal until the shrink has ended.
    engine::ui::Window::TweenScale(engine::Vec2(kPopSmallScale), kPopSeconds).OnComplete([this] {
        SetModal(false);
        HideImmediately();
    });
}

void GetSkinWindow::ShowSkin(const std::string& skinName) {
    // Show has to come first: on first use it builds the window, and goWrapper is null until
    // OnInit has run.
    Show();
    if (goWrapper && !skinName.empty()) PreviewModel(*goWrapper, skinName, kModelPosition, true);
}

}  // namespace game
