/*
 * Accelerates the runner's own rigidbody along x while its body stays inside: +Force when
 * isReverse is set, otherwise -Force, so -100 by default.
 */
#include "game/elements/reverse_port.h"

#include "engine/physics/rigidbody.h"
#include "game/elements/runner_lookup.h"

namespace game {

void ReversePort::OnTriggerStay(engine::Collider& other) {
    if (!IsBodyLike(other)) return;
    PlayerMove* move = RunnerMoveAbove(other);
    if (!move) return;
    if (engine::Rigidbody* body = move->Body())
        body->AddForce({isReverse ? Force : -Force, 0, 0}, engine::ForceMode::Acceleration);
}

}  // namespace game
