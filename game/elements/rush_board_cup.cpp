#include "game/elements/rush_board_cup.h"

#include "engine/core/scene_object.h"

namespace game {

void RushBoardCup::Start() {
    if (engine::SceneObject* spray = Owner()->FindChild("SprayEffect")) spray->SetActive(false);
}

// Switching the effect off and on again restarts it from its first frame.
void RushBoardCup::Spray() {
    engine::SceneObject* spray = Owner()->FindChild("SprayEffect");
    if (!spray) return;
    spray->SetActive(false);
    spray->SetActive(true);
}

}  // namespace game
