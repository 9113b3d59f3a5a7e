/*
 * Sets a runner's SpeedMultiple to 0 on entry and back to 1 on exit, judging by colliders whose
 * name contains "Body".
 */
#include "game/elements/drop_player.h"

#include "game/elements/runner_lookup.h"

namespace game {

void DropPlayer::OnTriggerEnter(engine::Collider& other) {
    if (!IsBodyLike(other)) return;
    if (PlayerMove* move = RunnerMoveAbove(other)) move->SpeedMultiple = 0;
}

void DropPlayer::OnTriggerExit(engine::Collider& other) {
    if (!IsBodyLike(other)) return;
    if (PlayerMove* move = RunnerMoveAbove(other)) move->SpeedMultiple = 1;
}

}  // namespace game
