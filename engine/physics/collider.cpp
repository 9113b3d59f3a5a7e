/*
 * Ties each collider to the physics world: enabling registers it with the Physics service,
 * disabling or destroying it takes it out again. Shape() hands its settings over as a plain value
 * that can be compared with an earlier one to detect a change.
 */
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
    p.center = center;
    p.size = size;
    return p;
}

ShapeParams SphereCollider::Shape() const {
    ShapeParams p;
    p.kind = ShapeKind::Sphere;
    p.center = center;
    p.radius = radius;
    return p;
}

ShapeParams CapsuleCollider::Shape() const {
    ShapeParams p;
    p.kind = ShapeKind::Capsule;
    p.center = center;
    p.radius = radius;
    p.height = height;
    p.direction = direction;
    return p;
}

}  // namespace engine
