/*
 * Turns the first runner contact into a MatchEnd event carrying the runner's object. MatchStart
 * enables the collider and a finish disables it, and the subscription lasts only while the
 * component is enabled.
 */
#include "game/elements/end_point.h"

#include "game/core/events.h"
#include "game/elements/runner_lookup.h"

namespace game {

void EndPoint::OnEnable() {
    Subscribe(EventID::MatchStart, this, &EndPoint::OpenCollider);
}
void EndPoint::OnDisable() {
    Unsubscribe(EventID::MatchStart, this, &EndPoint::OpenCollider);
}

void EndPoint::OpenCollider(int32_t, const engine::EventArgs&) {
    if (auto* collider = Owner()->GetComponent<engine::Collider>()) collider->SetEnabled(true);
}

void EndPoint::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject* runner = RunnerViewAbove(other);
    if (!runner) return;
    // Closed before the event goes out, so the runner's other colliders cannot end the match
    // again.
    if (auto* collider = Owner()->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    SendArgs(EventID::MatchEnd, runner);
}

}  // namespace game
