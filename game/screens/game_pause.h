#pragma once
// Pausing: a race stops (game time and sound) while the app is in the background or without
// focus and goes on when it returns; the back key pauses a race with a small panel (resume,
// restart, home) and on the home screen asks before quitting. A singleton component, so that it
// hears the app's pause and focus; it takes the back key before the host bridge does.
#include <memory>

#include "engine/core/component.h"
#include "engine/ui/window.h"

namespace engine::ui {
class GButton;
}

namespace game {

// "UIPause": resume "n1", restart "n2", home "n3".
class PauseWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIPause";
    PauseWindow();
    engine::ui::GButton* resumeBtn = nullptr;
    engine::ui::GButton* restartBtn = nullptr;
    engine::ui::GButton* homeBtn = nullptr;

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
};

// "UIQuit": quit "n1", cancel "n2".
class QuitWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIQuit";
    QuitWindow();
    engine::ui::GButton* quitBtn = nullptr;
    engine::ui::GButton* cancelBtn = nullptr;

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
};

class GamePause : public engine::Component {
  public:
    static GamePause* Instance();

    // A race is on: the race screen is up (its count-down or the race itself).
    static bool RaceOn();
    bool Paused() const { return paused_; }
    // Whether the player paused (the panel is up), rather than the app going away.
    bool PausedByPlayer() const { return paused_ && byPlayer_; }

    // Stops game time and the sound; with the panel when the player asked.
    void Pause(bool byPlayer);
    void Resume();
    // The panel's restart: the level again from its start, the race begun at once.
    void Restart();
    // The panel's home: the level again, from the home screen.
    void Home();
    // The back key; true when it was taken.
    bool OnBackKey();

    PauseWindow& Panel();
    QuitWindow& QuitQuestion();

  protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    void AppAway();
    void AppBack();
    void SetSoundHeld(bool held);

    bool paused_ = false;
    bool byPlayer_ = false;
    bool away_ = false;
    bool restartPending_ = false;
    float resumeScale_ = 1;
    std::shared_ptr<PauseWindow> panel_;
    std::shared_ptr<QuitWindow> quit_;
};

}  // namespace game
