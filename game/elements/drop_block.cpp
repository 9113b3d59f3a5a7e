#include "game/elements/drop_block.h"

#include "engine/core/world.h"
#include "engine/flow/timers.h"
#include "engine/physics/rigidbody.h"

namespace game {

void DropBlock::OnCollisionEnter(const engine::Collision& collision) {
    // Blocks of a row touch each other as they fall; that must not bring down the whole row.
    if (collision.object && collision.object->GetComponent<DropBlock>()) return;
    // The timer is this block's (it goes with it), so `this` and its owner are there when it
    // fires; nothing more is captured, which keeps the callback in the function's own storage.
    GetWorld().Service<engine::Timers>().After(
        Time,
        [this, touchedAt = resets_] {
            if (resets_ != touchedAt) return;  // put back since that touch
            engine::SceneObject* b = Owner();
            if (b && !b->GetComponent<engine::Rigidbody>()) b->AddComponent<engine::Rigidbody>();
        },
        engine::Clock::Real, this);
}

}  // namespace game
