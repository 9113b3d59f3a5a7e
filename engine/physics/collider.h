#pragma once
// Collision shapes on scene objects. A collider belongs to the nearest rigid body on its object
// or above it and moves with that body as one compound (colliding on the body's layer); without
// one it is static and follows its transform. Sizes are in the object's local units, scaled by
// its world scale. A trigger pushes nothing and reports overlaps; it needs a rigid body on one
// side, as do contacts, which also need one side to be dynamic.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;

namespace physics_internal {
class BulletWorld;
struct ColliderState;
}  // namespace physics_internal

enum class ShapeKind { Box, Sphere, Capsule };

// What a collider asks of the physics world: one primitive, in the collider object's frame.
struct ShapeParams {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0.f};
    Vec3 size{1.f};     // box: edge lengths
    float radius = 0;   // sphere and capsule
    float height = 0;   // capsule, end to end
    int direction = 1;  // capsule axis: 0 = X, 1 = Y, 2 = Z
    bool operator==(const ShapeParams&) const = default;
};

class Collider : public Component {
  public:
    ~Collider() override;

    // Tunables; the physics world picks up changes at its next step or ray cast. They are set
    // through setters so that the world hears of a change and, in a step, looks at the settings
    // only of colliders that were changed.
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);

    // The rigid body this collider moves with, or nullptr when it is static.
    Rigidbody* AttachedRigidbody() const;
    virtual ShapeParams Shape() const = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // What every setter calls once its value changed. A kind of collider of one's own need not:
    // its Shape() is compared with what the world has at every step.
    void SettingsChanged();
    // Sets one of the settings, telling the world only when it really changes.
    template <class T>
    void Change(T& setting, const T& value) {
        if (setting == value) return;
        setting = value;
        SettingsChanged();
    }

  private:
    friend class physics_internal::BulletWorld;
    physics_internal::ColliderState* state_ = nullptr;
    Vec3 center_{0.f};
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
  public:
    const Vec3& Size() const { return size_; }
    void SetSize(const Vec3& size);
    ShapeParams Shape() const override;

  private:
    Vec3 size_{1.f};
};

class SphereCollider : public Collider {
  public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    ShapeParams Shape() const override;

  private:
    float radius_ = 0.5f;
};

// Height runs end to end, caps included; a capsule no longer than its diameter is a sphere.
class CapsuleCollider : public Collider {
  public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // The capsule's axis: 0 = X, 1 = Y, 2 = Z.
    int Direction() const { return direction_; }
    void SetDirection(int direction);
    ShapeParams Shape() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace engine
