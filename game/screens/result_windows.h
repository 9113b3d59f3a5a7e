#pragma once
// The result windows of a finished race. The chest window is the base of the win window, which
// takes from it only the full-screen sizing.
#include "engine/flow/timers.h"
#include "engine/ui/window.h"

namespace engine::ui {
class GButton;
class GTextField;
}  // namespace engine::ui

namespace game {

class BoxWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIBox";
    BoxWindow();

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;
};

class WinWindow : public BoxWindow {
  public:
    static constexpr const char* kContent = "UIWin";
    static constexpr double kExitDelay = 2;  // real seconds before leaving is offered
    WinWindow();

    // Claim: a rewarded video, then the race's gold times the offered multiplier.
    void GetGold();
    // Leave: the next level, without gold.
    void Exit();
    // The multiplier the content's controller offers: 2, 3 or 5.
    int32_t Multiplier() const;

    engine::ui::GTextField* goldText = nullptr;  // "n5"
    engine::ui::GButton* getBtn = nullptr;       // "n1"
    engine::ui::GButton* exitBtn = nullptr;      // "n6"
    bool isClose = false;

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;

  private:
    engine::TimerHandle pageTimer, exitTimer;
};

class UIFailedWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIFailed";
    UIFailedWindow();

    engine::ui::GButton* exitBtn = nullptr;  // "n2": retry

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;

  private:
    engine::TimerHandle pageTimer;
};

}  // namespace game
