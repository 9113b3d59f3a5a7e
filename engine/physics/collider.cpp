#include "engine/physics/collider.h"

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
    // OnDisable has normally taken it out already; this covers a world torn down around it.
    if (state_ && Owner())
        if (Physics* physics = GetWorld().FindService<Physics>()) physics->Internal().Unregister(*this);
}

void Collider::OnEnable() {
    // Service creates the physics world on first use; the way out goes through FindService, so
    // disabling a collider never creates one.
    GetWorld().Service<Physics>().Internal().Register(*this);
}

void Collider::OnDisable() {
    if (Physics* physics = GetWorld().FindService<Physics>()) physics->Internal().Unregister(*this);
}

void Collider::SettingsChanged() {
    // Not in a world yet, or not any more: it is read afresh when it comes in.
    if (state_) state_->world->SettingsChanged(*state_);
}

void Collider::SetCenter(const Vec3& center) {
    Change(center_, center);
}

void Collider::SetTrigger(bool trigger) {
    Change(isTrigger_, trigger);
}

void BoxCollider::SetSize(const Vec3& size) {
    Change(size_, size);
}

void SphereCollider::SetRadius(float radius) {
    Change(radius_, radius);
}

void CapsuleCollider::SetRadius(float radius) {
    Change(radius_, radius);
}

void CapsuleCollider::SetHeight(float height) {
    Change(height_, height);
}

void CapsuleCollider::SetDirection(int direction) {
    Change(direction_, direction);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A registered collider answers from its physics record. The walk below serves one without a
    // record and takes the nearest enabled body, its own object first.
    if (state_) return state_->body ? state_->body->rb : nullptr;
    for (const SceneObject* o = Owner(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->IsActiveAndEnabled()) return rb;
    return nullptr;
}

ShapeParams BoxCollider::Shape() const {
    ShapeParams p;
    p.kind = ShapeKind::Box;
    p.center = Center();
    p.size = size_;
    return p;
}

ShapeParams SphereCollider::Shape() const {
    ShapeParams p;
    p.kind = ShapeKind::Sphere;
    p.center = Center();
    p.radius = radius_;
    return p;
}

ShapeParams CapsuleCollider::Shape() const {
    ShapeParams p;
    p.kind = ShapeKind::Capsule;
    p.center = Center();
    p.radius = radius_;
    p.height = height_;
    p.direction = direction_;
    return p;
}

}  // namespace engine
