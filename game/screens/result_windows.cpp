#include "game/screens/result_windows.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_text_field.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/screens/pop_animation.h"
#include "game/screens/ui_manager.h"
#include "game/services/sdk_manager.h"

namespace game {

namespace {

template <class T>
T* ChildAs(engine::ui::GComponent* content, const char* window, const char* name) {
    engine::ui::GObject* child = content ? content->GetChild(name) : nullptr;
    T* typed = child ? child->As<T>() : nullptr;
    if (!typed) {
        std::string message = window;
        message += ": the layout has no fitting child ";
        message += name;
        engine::Log::Error(message);
    }
    return typed;
}

engine::TimerHandle AfterRealSeconds(double seconds, std::function<void()> done, engine::ui::Window& owner) {
    return engine::World::Current().Service<engine::Timers>().After(
        seconds, std::move(done), engine::Clock::Real, engine::Ref<engine::Trackable>(&owner));
}

constexpr double kPageDelay = 1;
constexpr const char* kVideoId = "3";

}  // namespace

BoxWindow::BoxWindow() {
    SetName(kContent);
}

void BoxWindow::OnInit() {
    // The chest itself comes later; its content is already there so the window opens whole.
    if (!ContentPane()) SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    MakeFullScreen();
}

void BoxWindow::DoShowAnimation() {
    PlayPopIn(*this);
}

void BoxWindow::DoHideAnimation() {
    PlayPopOut(*this);
}

WinWindow::WinWindow() {
    SetName(kContent);
}

void WinWindow::OnInit() {
    MakeFullScreen();
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    GComponent* content = ContentPane();
    goldText = ChildAs<engine::ui::GTextField>(content, "WinWindow", "n5");
    getBtn = ChildAs<engine::ui::GButton>(content, "WinWindow", "n1");
    exitBtn = ChildAs<engine::ui::GButton>(content, "WinWindow", "n6");
    if (getBtn) getBtn->OnClick().Add([this](engine::ui::EventContext&) { GetGold(); });
    if (exitBtn) exitBtn->OnClick().Add([this](engine::ui::EventContext&) { Exit(); });
    MakeFullScreen();
}

int32_t WinWindow::Multiplier() const {
    const engine::ui::Controller* c1 = ContentPane() ? ContentPane()->GetController("c1") : nullptr;
    const int state = c1 ? c1->SelectedIndex() : 0;
    return state == 2 ? 5 : state == 1 ? 3 : 2;
}

void WinWindow::DoShowAnimation() {
    AudioManager::Instance()->PlaySound(Consts::AS_GetReward);
    pageTimer.Cancel();
    pageTimer = AfterRealSeconds(
        kPageDelay, [] { SDKManager::Instance().ShowPage(); }, *this);
    isClose = false;
    engine::ui::Controller* c1 = ContentPane() ? ContentPane()->GetController("c1") : nullptr;
    const int state = engine::World::Current().Random().Range(0, 3);
    if (c1) c1->SetSelectedIndex(state);
    if (getBtn) {
        if (SDKManager::Instance().GetSwitch())
            getBtn->SetTitle(state == 2 ? "五倍领取" : state == 1 ? "三倍领取" : "两倍领取");
        else
            getBtn->SetTitle("领取");
    }
    if (exitBtn) exitBtn->SetVisible(false);
    GameMgr* mgr = GameMgr::Instance();
    if (goldText) goldText->SetText(std::to_string(mgr->TempGoldNum() + mgr->RushGold));
    exitTimer.Cancel();
    exitTimer = AfterRealSeconds(
        kExitDelay,
        [this] {
            if (exitBtn) exitBtn->SetVisible(true);
        },
        *this);
    PlayPopIn(*this);
}

void WinWindow::DoHideAnimation() {
    PlayPopOut(*this);
}

void WinWindow::GetGold() {
    SDKManager::Instance().ShowVideo(kVideoId,
                                     [this] {
                                         if (isClose) return;
                                         Hide();
                                         const int32_t m = Multiplier();
                                         if (getBtn) getBtn->SetTitle("领取");
                                         SendArgs(EventID::GameSettle, m);
                                         isClose = true;
                                     },
                                     {});
}

void WinWindow::Exit() {
    if (isClose) return;
    Hide();
    GameMgr* mgr = GameMgr::Instance();
    if (mgr->HasPlayerData()) mgr->ChangeLevel(mgr->GetPlayerData().Level() + 1, true);
    isClose = true;
}

UIFailedWindow::UIFailedWindow() {
    SetName(kContent);
}

void UIFailedWindow::OnInit() {
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    exitBtn = ChildAs<engine::ui::GButton>(ContentPane(), "UIFailedWindow", "n2");
    if (exitBtn)
        exitBtn->OnClick().Add([this](engine::ui::EventContext&) {
            Hide();
            SendArgs(EventID::LoadScene, false);
        });
    MakeFullScreen();
    Center();
}

void UIFailedWindow::DoShowAnimation() {
    pageTimer.Cancel();
    pageTimer = AfterRealSeconds(
        kPageDelay, [] { SDKManager::Instance().ShowPage(); }, *this);
    SetModal(true);
    AudioManager::Instance()->PlaySound(Consts::AS_GameFail);
    PlayPopIn(*this);
}

void UIFailedWindow::DoHideAnimation() {
    SetModal(false);
    PlayPopOut(*this);
}

}  // namespace game
