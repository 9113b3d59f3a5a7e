#include "game/elements/check_point.h"

#include "engine/core/world.h"
#include "engine/render/animation.h"
#include "game/core/check_positions.h"
#include "game/elements/runner_lookup.h"

namespace game {

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject* runner = RunnerViewAbove(other);
    if (!runner) return;
    GetWorld().Service<CheckPositions>().SetCheckPoint(runner->Name(), GetTransform().Position());
    // Firing once keeps a runner that wobbles back over the line from moving its point again.
    if (auto* box = Owner()->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    if (auto* animation = Owner()->GetComponent<engine::Animation>()) animation->SetEnabled(true);
}

}  // namespace game
