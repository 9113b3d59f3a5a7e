#pragma once
// The result windows of a finished race. The chest window is the base of the win window, which
// takes from it only the full-screen sizing.
#include <memory>
#include <string>

#include "engine/flow/timers.h"
#include "engine/flow/tweens.h"
#include "engine/ui/go_wrapper.h"
#include "engine/ui/window.h"

namespace engine::ui {
class GButton;
class GGraph;
class GMovieClip;
class GProgressBar;
class GTextField;
}  // namespace engine::ui

namespace game {

// How long a result (a win, a loss, a chest opening) buzzes, in milliseconds.
inline constexpr int kResultBuzz = 60;

// The chest of every fifth won level: taps fill a bar that drains on its own; at kOpenAt the
// chest opens on gold, or on a skin on the skin levels, and the claim multiplies (rules.h).
class BoxWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIBox";
    static constexpr double kTapFill = 5;
    static constexpr double kDrainPerFrame = 0.1;
    static constexpr double kOpenAt = 75;
    static constexpr double kCloseDelay = 10;  // real seconds before an untouched chest may be closed
    // Where the skin's model stands in the chest's holder.
    static constexpr engine::Vec3 kModelPosition{190, -100, 1000};
    BoxWindow();
    ~BoxWindow() override;

    void ClickBox();
    void OpenBox();
    void SetModel(const std::string& modelName);
    // Claim: double gold, after a rewarded advert on all but the generous levels.
    void ClickGet();
    // Leave, or close the untouched chest: the next level without a payout.
    void GameExit();
    void Exit();

    engine::ui::GProgressBar* bar = nullptr;          // "n18"
    engine::ui::GComponent* finger = nullptr;         // "n24", with its transition "t3"
    engine::ui::GMovieClip* boxClip = nullptr;        // "n21"
    engine::ui::GButton* openBtn = nullptr;           // "n33"
    engine::ui::GButton* multiBtn = nullptr;          // "n27"
    engine::ui::GButton* exitBtn = nullptr;           // "n29"
    engine::ui::GButton* closeBtn = nullptr;          // "n30"
    engine::ui::GTextField* goldTextField = nullptr;  // "n35"
    engine::ui::GGraph* modelGraph = nullptr;         // "n39"
    std::shared_ptr<engine::ui::GoWrapper> goWrapper;
    bool isClose = false;

  protected:
    void OnInit() override;
    void DoShowAnimation() override;
    void DoHideAnimation() override;

  private:
    void Claimed();
    void SetState(int page);
    // The claim's figure in the gold text and on the leave button.
    void ShowPayout();

    engine::TimerHandle closeBtnTimer;
    engine::TweenHandle timer;  // the bar's drain, every frame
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
    // "n8" and its pill "n2/n7": the offer's "x2", which the figure already holds.
    engine::ui::GObject* multiplierBadge = nullptr;
    engine::ui::GObject* multiplierPill = nullptr;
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
