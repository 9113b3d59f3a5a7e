/*
 * Sends BackToCheckPoint with the runner's object; the collider's name must equal "Body", not
 * merely contain it.
 */
#include "game/elements/fire.h"

#include "game/core/events.h"
#include "game/elements/runner_lookup.h"

namespace game {

void Fire::OnTriggerEnter(engine::Collider& other) {
    if (!IsBodyExactly(other)) return;
    if (engine::SceneObject* runner = RunnerViewAbove(other)) SendArgs(EventID::BackToCheckPoint, runner);
}

}  // namespace game
