/*
 * Gives game code access to a body whose simulation state lives in the physics world. While state_
 * is set, velocities go straight to that state; otherwise they are held in the component's own
 * fields. Forces are only collected here, for the next step to use.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/bullet_world.h"
#include "engine/physics/physics.h"

namespace engine {

using physics_internal::BulletWorld;

Rigidbody::~Rigidbody() {
    if (state_ && Owner())
        if (Physics* physics = GetWorld().FindService<Physics>()) physics->Internal().Unregister(*this);
}

void Rigidbody::OnEnable() {
    GetWorld().Service<Physics>().Internal().Register(*this);
}

void Rigidbody::OnDisable() {
    if (Physics* physics = GetWorld().FindService<Physics>()) physics->Internal().Unregister(*this);
}

Vec3 Rigidbody::Velocity() const {
    return state_ ? BulletWorld::Velocity(*state_) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    // Only one of the two places is written, so velocity_ is not a copy of the live velocity.
    if (state_) {
        BulletWorld::SetVelocity(*state_, velocity);
    } else {
        velocity_ = velocity;
    }
}

Vec3 Rigidbody::AngularVelocity() const {
    return state_ ? BulletWorld::AngularVelocity(*state_) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
    if (state_) {
        BulletWorld::SetAngularVelocity(*state_, velocity);
    } else {
        angularVelocity_ = velocity;
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // A force given now is dropped, not saved for when the body becomes dynamic or enters the
    // world.
    if (!state_ || isKinematic) return;
    // Calls add up: two forces of 3 along X wait as 6. Each mode has its own sum because mass and
    // step length enter differently.
    switch (mode) {
        case ForceMode::Force:
            state_->force += force;
            break;
        case ForceMode::Acceleration:
            state_->acceleration += force;
            break;
        case ForceMode::Impulse:
            state_->impulse += force;
            break;
        case ForceMode::VelocityChange:
            state_->velocityChange += force;
            break;
    }
}

}  // namespace engine
