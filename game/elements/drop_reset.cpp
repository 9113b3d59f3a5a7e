#include "game/elements/drop_reset.h"

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/events.h"
#include "game/elements/drop_block.h"

namespace game {

void DropReset::Start() {
    dropBlockPos.clear();
    for (size_t i = 0; i < Owner()->ChildCount(); ++i)
        dropBlockPos.push_back(Owner()->Child(i)->GetTransform().LocalPosition());
}

void DropReset::OnEnable() {
    Subscribe(EventID::BackToCheckPoint, this, &DropReset::ResetDropBlocks);
}
void DropReset::OnDisable() {
    Unsubscribe(EventID::BackToCheckPoint, this, &DropReset::ResetDropBlocks);
}

void DropReset::ResetDropBlocks(int32_t, const engine::EventArgs&) {
    for (size_t i = 0; i < Owner()->ChildCount() && i < dropBlockPos.size(); ++i) {
        engine::SceneObject* block = Owner()->Child(i);
        // Out of the physics at once: the body's removal waits for the frame's end, and until
        // then it would carry the block off again.
        if (auto* body = block->GetComponent<engine::Rigidbody>()) {
            body->SetEnabled(false);
            GetWorld().Destroy(body);
        }
        // And for good: a touch just before the return must not drop it again.
        if (auto* drop = block->GetComponent<DropBlock>()) drop->Reset();
        block->GetTransform().SetLocalPosition(dropBlockPos[i]);
        block->GetTransform().SetLocalRotation(engine::kIdentityRotation);
    }
}

}  // namespace game
