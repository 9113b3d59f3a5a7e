#pragma once
// A developer scene's driver: opens one screen in a chosen state, for pictures and checks of
// a layout without playing up to it ("--scene" galleries).
#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace game {

class ScreenPreview : public engine::Component {
  public:
    // "loading": the loading screen with its bar at `progress`; "toast": the same with a toast;
    // "shop": the skin shop for the player's saved progress, its worn skin turning;
    // "home": the home screen on `level` with `gold`; "race": the race screen counting down, with
    // both runners at the start of the track of `level` (on the scene's GameRoot); "win": the win
    // window over the home screen, offering `gold`; "failed": the fail window; "chest": the chest
    // window of `level` over the home screen, tapped `taps` times (enough taps open it; levels 10
    // and 30 hold a skin), at once or one every `tapEvery` s; "getskin": the new-skin window
    // announcing `skin`.
    std::string mode = "loading";
    float progress = 50;
    std::string tip = "金币不足";
    int background = 0;
    int32_t level = 7;
    int32_t gold = 1500;
    int32_t taps = 15;
    float tapEvery = 0;  // real seconds between the chest's taps; 0: all at the start
    std::string skin = "Rabbit";

  protected:
    void Start() override;

  private:
    void BuildRace();
};

}  // namespace game
