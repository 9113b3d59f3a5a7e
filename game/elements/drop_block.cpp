#include "game/elements/drop_block.h"

#include "engine/core/world.h"
#include "engine/flow/timers.h"
#include "engine/physics/rigidbody.h"

namespace game {

void DropBlock::OnCollisionEnter(const engine::Collision& collision) {
    // Blocks of a row touch each other as they fall; that must not bring down the whole row.
    if (collision.object && collision.object->GetComponent<DropBlock>()) return;
    engine::Ref<engine::SceneObject> block = Owner();
    GetWorld().Service<engine::Timers>().After(
        Time,
        [this, block, touchedAt = resets_] {
            engine::SceneObject* b = block.Get();
            if (resets_ != touchedAt) return;  // put back since that touch
            if (b && !b->GetComponent<engine::Rigidbody>()) b->AddComponent<engine::Rigidbody>();
        },
        engine::Clock::Real, this);
}

}  // namespace game
