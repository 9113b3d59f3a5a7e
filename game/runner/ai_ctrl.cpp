/*
 * Counts down a random delay and gives the runner new random legs whenever it drops below zero;
 * enabling does the same at once and restarts the delay.
 */
#include "game/runner/ai_ctrl.h"

#include "engine/core/world.h"
#include "game/runner/player_view.h"

namespace game {

void AICtrl::OnEnable() {
    if (auto* view = Owner()->GetComponent<PlayerView>()) view->SetRamdomLeg();
    currentTime = GetWorld().Random().Range(MinTime, MaxTime);
}

void AICtrl::Update() {
    currentTime -= GetWorld().Time().DeltaTime();
    if (currentTime < 0) {
        if (auto* view = Owner()->GetComponent<PlayerView>()) view->SetRamdomLeg();
        currentTime = GetWorld().Random().Range(MinTime, MaxTime);
    }
}

}  // namespace game
