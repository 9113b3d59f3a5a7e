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

void Rigidbody::SettingsChanged() {
    // Not in a world yet, or not any more: it is read afresh when it comes in.
    if (state_) state_->settingsChanged = true;
}

void Rigidbody::SetMass(float mass) {
    Change(mass_, mass);
}

void Rigidbody::SetDrag(float drag) {
    Change(drag_, drag);
}

void Rigidbody::SetAngularDrag(float drag) {
    Change(angularDrag_, drag);
}

void Rigidbody::SetUseGravity(bool use) {
    Change(useGravity_, use);
}

void Rigidbody::SetKinematic(bool kinematic) {
    Change(isKinematic_, kinematic);
}

void Rigidbody::SetConstraints(int constraints) {
    Change(constraints_, constraints);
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
    if (!state_ || isKinematic_) return;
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
