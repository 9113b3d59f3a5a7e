#pragma once
// What a component implements to hear about contacts and trigger overlaps. Components inherit
// it next to Component; the physics layer finds them on the collider's object and on the object
// of the rigid body the collider moves with, and calls them during the physics step.
#include <span>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0.f};
    // Points from the other collider towards this one: the way this side is pushed out.
    Vec3 normal{0.f};
    // Negative while the shapes overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// One touching pair of colliders, seen from one side. Only valid during the callback.
struct Collision {
    Collider* thisCollider = nullptr;
    Collider* collider = nullptr;            // the other side's collider
    Rigidbody* rigidbody = nullptr;          // the other side's rigid body, if it has one
    SceneObject* object = nullptr;           // the other side's body object, else its collider's object
    std::span<const ContactPoint> contacts;  // empty when the contact ends
};

class CollisionListener {
  public:
    virtual ~CollisionListener() = default;

    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    // Every physics step after the one that entered, while the overlap lasts.
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace engine
