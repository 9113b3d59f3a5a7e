#include "game/screens/result_windows.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_graph.h"
#include "engine/ui/g_movie_clip.h"
#include "engine/ui/g_progress_bar.h"
#include "engine/ui/g_text_field.h"
#include "engine/ui/transition.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/core/texts.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/screens/pop_animation.h"
#include "game/screens/preview_model.h"
#include "game/screens/ui_manager.h"
#include "game/services/sdk_manager.h"

namespace game {

namespace {

// Gives null, with a logged error, both when the child is missing and when it has another type.
// Callers keep the null and test it at each use, so a window with an incomplete layout still
// opens.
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

// Counts on the real clock instead of game time. The owner reference ties the timer to its window,
// which matters because callbacks may capture that window's this pointer.
engine::TimerHandle AfterRealSeconds(double seconds, std::function<void()> done, engine::ui::Window& owner) {
    return engine::World::Current().Service<engine::Timers>().After(
        seconds, std::move(done), engine::Clock::Real, engine::Ref<engine::Trackable>(&owner));
}

constexpr double kPageDelay = 1;
constexpr const char* kVideoId = "3";
constexpr const char* kChestVideoId = "2";

}  // namespace

BoxWindow::BoxWindow() {
    SetName(kContent);
}

// Both callbacks capture this, so they are stopped before the members go.
BoxWindow::~BoxWindow() {
    closeBtnTimer.Cancel();
    timer.Kill();
}

void BoxWindow::OnInit() {
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    GComponent* content = ContentPane();
    bar = ChildAs<engine::ui::GProgressBar>(content, "BoxWindow", "n18");
    finger = ChildAs<engine::ui::GComponent>(content, "BoxWindow", "n24");
    boxClip = ChildAs<engine::ui::GMovieClip>(content, "BoxWindow", "n21");
    openBtn = ChildAs<engine::ui::GButton>(content, "BoxWindow", "n33");
    multiBtn = ChildAs<engine::ui::GButton>(content, "BoxWindow", "n27");
    exitBtn = ChildAs<engine::ui::GButton>(content, "BoxWindow", "n29");
    closeBtn = ChildAs<engine::ui::GButton>(content, "BoxWindow", "n30");
    goldTextField = ChildAs<engine::ui::GTextField>(content, "BoxWindow", "n35");
    modelGraph = ChildAs<engine::ui::GGraph>(content, "BoxWindow", "n39");
    if (openBtn) openBtn->OnClick().Add([this](engine::ui::EventContext&) { ClickBox(); });
    if (multiBtn) multiBtn->OnClick().Add([this](engine::ui::EventContext&) { ClickGet(); });
    if (exitBtn) exitBtn->OnClick().Add([this](engine::ui::EventContext&) { GameExit(); });
    if (closeBtn) closeBtn->OnClick().Add([this](engine::ui::EventContext&) { Exit(); });
    goWrapper = std::make_shared<engine::ui::GoWrapper>();
    if (modelGraph) modelGraph->SetNativeObject(goWrapper);
    MakeFullScreen();
}

// Page 0 is the tapping stage, 1 the gold and 2 the skin. Without the controller the call does
// nothing.
void BoxWindow::SetState(int page) {
    if (engine::ui::Controller* c1 = ContentPane() ? ContentPane()->GetController("c1") : nullptr)
        c1->SetSelectedIndex(page);
}

void BoxWindow::DoShowAnimation() {
    AudioManager::Instance()->PlaySound(Consts::AS_GetReward);
    if (boxClip) {
        boxClip->SetPlaying(false);
        boxClip->SetFrame(0);
    }
    SetModal(true);
    isClose = false;
    timer.Kill();  // a chest left draining by the last show starts full of nothing again
    if (bar) bar->SetValue(0);
    if (finger) finger->SetVisible(true);
    if (closeBtn) closeBtn->SetVisible(false);
    SetState(0);
    // The hint keeps pointing until the first tap hides it.
    if (engine::ui::Transition* t3 = finger ? finger->GetTransition("t3") : nullptr)
        t3->Play({}, engine::ui::Transition::kForever);
    // A timer left from an earlier show would otherwise reveal the close button before this show's
    // ten seconds are over.
    closeBtnTimer.Cancel();
    closeBtnTimer = AfterRealSeconds(
        kCloseDelay,
        [this] {
            if (closeBtn) closeBtn->SetVisible(true);
        },
        *this);
    PlayPopIn(*this);
}

void BoxWindow::DoHideAnimation() {
    PlayPopOut(*this);
}

// Each tap adds 5 and the chest opens at 75, so 15 taps would do without the drain. A visible
// finger marks the first tap: the drain starts only then, and hiding the finger keeps later taps
// from starting it anew.
void BoxWindow::ClickBox() {
    if (finger && finger->Visible()) {
        // Tapping at all means the player wants the chest: no close button this time.
        closeBtnTimer.Cancel();
        timer.Kill();
        // The tweened number is ignored; the ping-pong merely supplies an update every frame, on
        // the real clock.
        timer = engine::World::Current()
                    .Service<engine::Tweens>()
                    .Float(0.f, 1.f, 0.1)
                    .PingPong()
                    .SetClock(engine::Clock::Real)
                    .SetOwner(engine::Ref<engine::Trackable>(this))
                    .OnUpdate([this](const float&) {
                        // The step is per frame, not per second: at 60 frames a second the bar
                        // loses 6 a second, so the player needs more than about 1.2 taps a second
                        // to gain on it.
                        if (bar) bar->SetValue(bar->Value() > 0 ? bar->Value() - kDrainPerFrame : 0);
                    });
    }
    if (finger) finger->SetVisible(false);
    if (engine::ui::Transition* t3 = finger ? finger->GetTransition("t3") : nullptr) t3->Stop();
    if (!bar) return;
    bar->SetValue(bar->Value() + kTapFill);
    if (bar->Value() >= kOpenAt) {
        OpenBox();
        if (boxClip && !boxClip->Playing()) {
            boxClip->SetPlaySettings(0, -1, 1, -1);
            boxClip->SetPlaying(true);
        }
    }
}

void BoxWindow::OpenBox() {
    timer.Kill();
    UIManager::Buzz(kResultBuzz);
    GameMgr* mgr = GameMgr::Instance();
    const int32_t level = mgr->HasPlayerData() ? mgr->GetPlayerData().Level() : 0;
    engine::Random& random = engine::World::Current().Random();
    const std::vector<std::string>& skins = rules::ChestSkins(level);
    if (!skins.empty()) {
        const std::string& skin = skins[size_t(random.Range(0, int32_t(skins.size())))];
        // Owned already: nothing new, but the chest still shows what it held.
        const auto& owned = mgr->GetPlayerData().SkinList();
        if (std::find(owned.begin(), owned.end(), skin) == owned.end()) mgr->SkinsAdd(skin, false);
        SetModel(skin);
        SetState(2);
        ShowPayout();
        return;
    }
    const int32_t base =
        random.Value() <= rules::kChestLowGoldChance ? rules::kChestLowGold : rules::kChestHighGold;
    mgr->BoxGoldNum = random.Range(base, base + rules::kChestGoldSpan);
    SetState(1);
    if (multiBtn) multiBtn->SetTitle(Tr(SDKManager::Instance().GetSwitch() ? "两倍领取" : "领取"));
    ShowPayout();
}

void BoxWindow::ShowPayout() {
    // What the claim pays, and what leaving gives up: the same figure.
    const int32_t payout = GameMgr::Instance()->Payout(rules::kChestMultiplier);
    if (goldTextField) goldTextField->SetText(std::to_string(payout));
    if (exitBtn) exitBtn->SetTitle(CurrentTexts().Format("放弃{0}金币", std::to_string(payout)));
}

void BoxWindow::SetModel(const std::string& modelName) {
    if (goWrapper) PreviewModel(*goWrapper, modelName, kModelPosition, false);
}

void BoxWindow::ClickGet() {
    GameMgr* mgr = GameMgr::Instance();
    const int32_t level = mgr->HasPlayerData() ? mgr->GetPlayerData().Level() : 0;
    if (rules::ChestClaimsWithoutAdvert(level))
        Claimed();
    else
        SDKManager::Instance().ShowVideo(kChestVideoId, [this] { Claimed(); }, {});
}

void BoxWindow::Claimed() {
    if (isClose) return;
    Hide();
    SendArgs(EventID::GameSettle, rules::kChestMultiplier);
    isClose = true;
}

// Shares isClose with Claimed, so whichever comes first in a show wins. Without player data the
// window closes but no level change is asked for.
void BoxWindow::GameExit() {
    if (isClose) return;
    Hide();
    GameMgr* mgr = GameMgr::Instance();
    if (mgr->HasPlayerData()) mgr->ChangeLevel(mgr->GetPlayerData().Level() + 1, true);
    isClose = true;
}

void BoxWindow::Exit() {
    GameExit();
}

// The chest's constructor has already run and set its own name; this replaces it.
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
    multiplierBadge = content ? content->GetChild("n8") : nullptr;
    multiplierPill = content ? content->GetChildByPath("n2/n7") : nullptr;
    if (getBtn) getBtn->OnClick().Add([this](engine::ui::EventContext&) { GetGold(); });
    if (exitBtn) exitBtn->OnClick().Add([this](engine::ui::EventContext&) { Exit(); });
    MakeFullScreen();
}

int32_t WinWindow::Multiplier() const {
    const engine::ui::Controller* c1 = ContentPane() ? ContentPane()->GetController("c1") : nullptr;
    const int state = c1 ? c1->SelectedIndex() : 0;
    return rules::WinMultiplier(state);
}

void WinWindow::DoShowAnimation() {
    AudioManager::Instance()->PlaySound(Consts::AS_GetReward);
    UIManager::Buzz(kResultBuzz);
    pageTimer.Cancel();
    pageTimer = AfterRealSeconds(
        kPageDelay, [] { SDKManager::Instance().ShowPage(); }, *this);
    isClose = false;
    engine::ui::Controller* c1 = ContentPane() ? ContentPane()->GetController("c1") : nullptr;
    const int state = engine::World::Current().Random().Range(0, int32_t(rules::kWinMultipliers.size()));
    if (c1) c1->SetSelectedIndex(state);
    if (getBtn) {
        if (SDKManager::Instance().GetSwitch())
            getBtn->SetTitle(Tr(state == 2 ? "五倍领取" : state == 1 ? "三倍领取" : "两倍领取"));
        else
            getBtn->SetTitle(Tr("领取"));
    }
    if (exitBtn) exitBtn->SetVisible(false);
    // The figure is what the claim pays, multiplier and rush bonus included; the claim button
    // names the multiplier, and leaving gives the figure up.
    const int32_t payout = GameMgr::Instance()->Payout(Multiplier());
    if (goldText) goldText->SetText(std::to_string(payout));
    if (multiplierBadge) multiplierBadge->SetVisible(false);
    if (multiplierPill) multiplierPill->SetVisible(false);
    if (exitBtn) exitBtn->SetTitle(CurrentTexts().Format("放弃{0}金币", std::to_string(payout)));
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
                                         if (getBtn) getBtn->SetTitle(Tr("领取"));
                                         SendArgs(EventID::GameSettle, m);
                                         isClose = true;
                                     },
                                     {});
}

// Hides the chest's Exit without overriding it, as that is not virtual: a call through a BoxWindow
// pointer runs the chest's version, which tests the chest's separate isClose.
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
            // Retry reloads through the LoadScene event and leaves the level number alone here.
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
    UIManager::Buzz(kResultBuzz);
    PlayPopIn(*this);
}

void UIFailedWindow::DoHideAnimation() {
    // Modality ends as the shrink begins, unlike in the new-skin window, where it lasts until the
    // shrink is over.
    SetModal(false);
    PlayPopOut(*this);
}

}  // namespace game
