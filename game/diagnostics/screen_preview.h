#pragma once
// A developer scene's driver: opens one screen in a chosen state, for pictures and checks of
// a layout without playing up to it ("--scene" galleries).
#include <string>

#include "engine/core/component.h"

namespace game {

class ScreenPreview : public engine::Component {
  public:
    // "loading": the loading screen with its bar at `progress`; "toast": the same with a toast;
    // "shop": the skin shop for the player's saved progress, its worn skin turning.
    std::string mode = "loading";
    float progress = 50;
    std::string tip = "金币不足";
    int background = 0;

  protected:
    void Start() override;
};

}  // namespace game
