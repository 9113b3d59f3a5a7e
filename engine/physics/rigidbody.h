#pragma once
// A rigid body: the object and the colliders under it (down to the next rigid body) move as one
// under gravity, forces and contacts; the physics writes the pose back after each step.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace physics_internal {
class BulletWorld;
struct BodyState;
}  // namespace physics_internal

enum class ForceMode {
    Force,           // mass-dependent, spread over the next step
    Acceleration,    // mass-independent, spread over the next step
    Impulse,         // mass-dependent, all at once at the next step
    VelocityChange,  // mass-independent, all at once at the next step
};

// World axes a body may not move along or turn about; combine with |.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
  public:
    ~Rigidbody() override;

    // Tunables; the physics world picks up changes at its next step. They are set through
    // setters, as a collider's are, so that a step looks at a body's settings only after one
    // of them changed.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Each step scales the velocity by 1 / (1 + drag × step).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Kinematic bodies follow their transform, ignore forces and push dynamic bodies.
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    // RigidbodyConstraints, combined with |.
    int Constraints() const { return constraints_; }
    void SetConstraints(int constraints);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    // Radians per second about each world axis.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);
    // Ignored while the body is kinematic or not in a physics world.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class physics_internal::BulletWorld;
    // Sets one of the settings, telling the world only when it really changes.
    template <class T>
    void Change(T& setting, const T& value) {
        if (setting == value) return;
        setting = value;
        SettingsChanged();
    }
    void SettingsChanged();

    physics_internal::BodyState* state_ = nullptr;
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = kFreezeNone;
    // Kept while the body is out of the world, so a velocity set then is not lost.
    Vec3 velocity_{0.f};
    Vec3 angularVelocity_{0.f};
};

}  // namespace engine
