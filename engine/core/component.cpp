/*
 * Reaches transform and world through the owning object, which must therefore be set first.
 */
#include "engine/core/component.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
World& Component::GetWorld() const {
    return owner_->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner, only the flag changes and no world is told.
    if (owner_) owner_->GetWorld().RefreshLive(this);
}

}  // namespace engine
