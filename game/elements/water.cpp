#include "game/elements/water.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "game/elements/runner_lookup.h"

namespace game {

void Water::Start() {
    water = Owner();
}

void Water::OnTriggerEnter(engine::Collider& other) {
    if (IsBodyLike(other)) enterRigid = other.AttachedRigidbody();
}
void Water::OnTriggerStay(engine::Collider& other) {
    if (IsBodyLike(other)) enterRigid = other.AttachedRigidbody();
}
void Water::OnTriggerExit(engine::Collider& other) {
    if (!IsBodyLike(other)) return;
    if (engine::Rigidbody* body = enterRigid.Get()) body->SetDrag(0);
    enterRigid = nullptr;
}

void Water::FixedUpdate() {
    engine::Rigidbody* body = enterRigid.Get();
    if (!body) return;
    calFloatage();
    body->SetDrag(waterDrag);
}

// The water box is its own reference, so the depth is always half its height: a steady lift of
// half the weight of the water the box would hold.
void Water::calFloatage() {
    engine::Rigidbody* body = enterRigid.Get();
    if (!body) return;
    const engine::Vec3 p = GetTransform().Position();
    const engine::Vec3 s = GetTransform().LocalScale();
    waterY = (water ? water : Owner())->GetTransform().Position().y;
    if (waterY <= p.y - s.y) return;
    const float depth = std::min(waterY - (p.y - 0.5f * s.y), s.y);
    body->AddForce({0, depth * density * g * s.x * s.z, 0}, engine::ForceMode::Force);
}

}  // namespace game
