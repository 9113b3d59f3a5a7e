#pragma once
// The result windows of a finished race. The chest window is the base of the win window, which
// takes from it only the full-screen sizing.
#include "engine/ui/window.h"

namespace game {

class BoxWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIBox";
    BoxWindow();

  protected:
    void OnInit() override;
};

class WinWindow : public BoxWindow {
  public:
    static constexpr const char* kContent = "UIWin";
    WinWindow();

  protected:
    void OnInit() override;
};

class UIFailedWindow : public engine::ui::Window {
  public:
    static constexpr const char* kContent = "UIFailed";
    UIFailedWindow();

  protected:
    void OnInit() override;
};

}  // namespace game
