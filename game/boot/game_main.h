#pragma once
// The bootstrap component on "/GameRoot": keeps the root alive across scene loads, registers
// the commands and starts the game with InitGame.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/g_component.h"

namespace game {

class GameMain : public engine::Component {
  public:
    // The running bootstrap component: the owner of long-running routines and sequences.
    static GameMain* Self();
    // "/GameRoot" (game/core/game_root.h).
    static engine::SceneObject* Root();

  protected:
    void Start() override;
};

// The start-up scene's component: waits 2 s of real time, then loads "GameMain". The pictures
// that the first frame after the wait shows are decoded behind the wait, while the title picture
// (the package's "UISplash", the loading screen without its bar) covers the screen from the first
// frame until the start-up scene goes.
class Init : public engine::Component {
  public:
    static constexpr double kWaitSeconds = 2.0;
    static constexpr const char* kSplash = "UISplash";
    std::vector<std::string> pictures;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    std::shared_ptr<engine::ui::GComponent> splash_;
};

}  // namespace game
