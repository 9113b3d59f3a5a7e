#include "game/elements/transform_port.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

engine::Transform* TransformPort::GetLastChild() const {
    if (Owner()->ChildCount() == 0) return nullptr;
    engine::Transform* last = &Owner()->Child(0)->GetTransform();
    float farthest = glm::distance(RightPos, last->LocalPosition());
    for (size_t i = 1; i < Owner()->ChildCount(); ++i) {
        engine::Transform& t = Owner()->Child(i)->GetTransform();
        const float d = glm::distance(RightPos, t.LocalPosition());
        if (d >= farthest) {
            last = &t;
            farthest = d;
        }
    }
    return last;
}

void TransformPort::Update() {
    const float dt = GetWorld().Time().DeltaTime();
    for (size_t i = 0; i < Owner()->ChildCount(); ++i) {
        engine::Transform& c = Owner()->Child(i)->GetTransform();
        const engine::Vec3 toEnd = RightPos - c.LocalPosition();
        const float d = glm::length(toEnd);
        const engine::Vec3 dir = d > 0 ? toEnd / d : engine::Vec3(0.f);
        if (-0.1f < d && d < 0.1f) c.SetLocalPosition(GetLastChild()->LocalPosition() + Offset);
        // The step keeps the direction taken before the wrap, so a wrapped child first moves
        // on from its new place by the last bit of its old run.
        c.Translate(dir * Speed * dt, engine::Space::Self);
    }
}

}  // namespace game
