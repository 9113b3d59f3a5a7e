#include "game/screens/game_pause.h"

#include "engine/audio/audio_output.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_stage.h"
#include "game/core/events.h"
#include "game/screens/pop_animation.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_skin.h"
#include "game/services/sdk_manager.h"

namespace game {

namespace {

engine::ui::GButton* Button(engine::ui::GComponent* content, const char* window, const char* name) {
    engine::ui::GObject* child = content ? content->GetChild(name) : nullptr;
    auto* button = child ? child->As<engine::ui::GButton>() : nullptr;
    if (!button) engine::Log::Error(std::string(window) + ": the layout has no button " + name);
    return button;
}

template <class F>
void WhenClicked(engine::ui::GButton* button, F action) {
    if (button) button->OnClick().Add([action](engine::ui::EventContext&) { action(); });
}

}  // namespace

PauseWindow::PauseWindow() {
    SetName(kContent);
}

void PauseWindow::OnInit() {
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    resumeBtn = Button(ContentPane(), "PauseWindow", "n1");
    restartBtn = Button(ContentPane(), "PauseWindow", "n2");
    homeBtn = Button(ContentPane(), "PauseWindow", "n3");
    WhenClicked(resumeBtn, [] { GamePause::Instance()->Resume(); });
    WhenClicked(restartBtn, [] { GamePause::Instance()->Restart(); });
    WhenClicked(homeBtn, [] { GamePause::Instance()->Home(); });
    MakeFullScreen();
}

// The panel moves while everything behind it is held.
void PauseWindow::DoShowAnimation() {
    SetModal(true);
    PlayPopIn(*this, engine::Clock::Wall);
}

void PauseWindow::DoHideAnimation() {
    SetModal(false);
    PlayPopOut(*this, engine::Clock::Wall);
}

QuitWindow::QuitWindow() {
    SetName(kContent);
}

void QuitWindow::OnInit() {
    SetContentPane(UIManager::Instance()->CreateUI(UIManager::UIPACKNAME, kContent));
    quitBtn = Button(ContentPane(), "QuitWindow", "n1");
    cancelBtn = Button(ContentPane(), "QuitWindow", "n2");
    WhenClicked(quitBtn, [this] {
        Hide();
        SDKManager::Instance().Quit();
    });
    WhenClicked(cancelBtn, [this] { Hide(); });
    MakeFullScreen();
}

void QuitWindow::DoShowAnimation() {
    SetModal(true);
    PlayPopIn(*this);
}

void QuitWindow::DoHideAnimation() {
    SetModal(false);
    PlayPopOut(*this);
}

GamePause* GamePause::Instance() {
    return engine::Singleton<GamePause>();
}

bool GamePause::RaceOn() {
    UIGame* race = UIManager::Instance()->GetPanel<UIGame>();
    return race && race->IsShown();
}

void GamePause::Awake() {
    SDKManager::Instance().backKeyHandler = [this] { return OnBackKey(); };
}

PauseWindow& GamePause::Panel() {
    if (!panel_) panel_ = std::make_shared<PauseWindow>();
    return *panel_;
}

QuitWindow& GamePause::QuitQuestion() {
    if (!quit_) quit_ = std::make_shared<QuitWindow>();
    return *quit_;
}

void GamePause::SetSoundHeld(bool held) {
    GetWorld().Service<engine::AudioOutput>().SetPaused(held);
}

void GamePause::Pause(bool byPlayer) {
    if (byPlayer) {
        byPlayer_ = true;
        Panel().Show();
    }
    if (paused_) return;
    paused_ = true;
    auto& time = GetWorld().Time();
    resumeScale_ = time.TimeScale() > 0 ? time.TimeScale() : 1.f;
    time.SetTimeScale(0);
    // Holds the game's real-time waits too (the count-down, a boost, the leave button's delay).
    time.SetPaused(true);
    SetSoundHeld(true);
}

void GamePause::Resume() {
    if (panel_ && panel_->IsShowing()) panel_->Hide();
    byPlayer_ = false;
    if (!paused_) return;
    paused_ = false;
    GetWorld().Time().SetTimeScale(resumeScale_);
    GetWorld().Time().SetPaused(false);
    if (!away_) SetSoundHeld(false);
}

void GamePause::Restart() {
    Resume();
    // The level starts over from the home screen, and the race is asked for as soon as it is up.
    restartPending_ = true;
    Send(EventID::ResetScene);
}

void GamePause::Home() {
    Resume();
    Send(EventID::ResetScene);
}

bool GamePause::OnBackKey() {
    if (PausedByPlayer()) {
        Resume();
        return true;
    }
    if (quit_ && quit_->IsShowing()) {
        quit_->Hide();
        return true;
    }
    if (RaceOn()) {
        Pause(true);
        return true;
    }
    UIManager* screens = UIManager::Instance();
    UIMain* home = screens->GetPanel<UIMain>();
    const auto* root = GetWorld().Service<engine::ui::UIStage>().Root();
    if (root->HasModalWindow()) return false;
    if (home && home->IsShown()) {
        QuitQuestion().Show();
        return true;
    }
    // Back out of the shop as its home button does.
    UISkin* shop = screens->GetPanel<UISkin>();
    if (shop && shop->IsShown() && shop->homeBtn) {
        shop->homeBtn->FireClick();
        return true;
    }
    return false;
}

void GamePause::Update() {
    if (paused_) {
        // Whatever set the time going meanwhile (a finger lifted off the pad), it waits.
        auto& time = GetWorld().Time();
        if (time.TimeScale() != 0) {
            resumeScale_ = time.TimeScale();
            time.SetTimeScale(0);
        }
        // A race that ended under the pause (a reset) has nothing left to hold.
        if (!RaceOn() && !byPlayer_) Resume();
    }
    if (restartPending_) {
        UIManager* screens = UIManager::Instance();
        UIMain* home = screens->GetPanel<UIMain>();
        UILoading* loading = screens->GetPanel<UILoading>();
        if (home && home->IsShown() && !(loading && loading->IsShown())) {
            restartPending_ = false;
            Send(EventID::MatchPre);
        }
    }
}

void GamePause::AppAway() {
    if (away_) return;
    away_ = true;
    SetSoundHeld(true);
    if (RaceOn()) Pause(false);
}

void GamePause::AppBack() {
    if (!away_) return;
    away_ = false;
    // The player's own pause stays until the player resumes.
    if (PausedByPlayer()) return;
    if (paused_) Resume();
    SetSoundHeld(false);
}

void GamePause::OnApplicationPause(bool paused) {
    if (paused)
        AppAway();
    else
        AppBack();
}

void GamePause::OnApplicationFocus(bool focused) {
    if (!focused)
        AppAway();
    else
        AppBack();
}

}  // namespace game
