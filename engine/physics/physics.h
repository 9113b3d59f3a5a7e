#pragma once
// The physics world of a World: gravity, the layer collision matrix, ray casts and the fixed
// step. A world service (`world.Service<Physics>()`), created on first use and stepped at the
// world's physics step; it survives scene loads and goes away with the World.
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Collider;
class ComponentRegistry;
class Rigidbody;

namespace physics_internal {
class BulletWorld;
}

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* Body() const;
};

enum class TriggerQuery { Hit, Ignore };

inline constexpr uint32_t kAllLayers = ~0u;
// Every layer but "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

class Physics final : public WorldService {
  public:
    explicit Physics(World& world);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    Vec3 Gravity() const;
    // Takes effect at the next step.
    void SetGravity(const Vec3& gravity);

    // Layers collide with every layer unless told otherwise; applies to triggers too.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    // By layer name; false (and an error in the log) when a name is unknown.
    bool SetLayerCollision(std::string_view layerA, std::string_view layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // The nearest collider along the ray; the direction need not be of unit length.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = kUnlimited, uint32_t layerMask = kDefaultRaycastLayers,
                 TriggerQuery triggers = TriggerQuery::Hit);

    // Brings the simulation in line with the scene graph: new and changed colliders and bodies,
    // moved objects. Steps and ray casts do it on their own.
    void SyncTransforms();
    // One fixed step: sync, integrate, simulate, write back dynamic bodies, then the contact
    // and trigger callbacks.
    void Step(float dt);

    // A step leaves a moved static collider (or a trigger without a body) where Bullet last
    // had it while no body could reach it, and brings it up to date once one could: a long
    // track turns and slides far more than its runners meet. Off, every move reaches Bullet at
    // the next step; the results are the same either way, which is what the switch is for.
    void SetDeferFarColliders(bool defer);

    physics_internal::BulletWorld& Internal() { return *impl_; }

  private:
    std::unique_ptr<physics_internal::BulletWorld> impl_;
    ScopedFrameHook hook_;
};

// Makes Rigidbody, BoxCollider, SphereCollider and CapsuleCollider available to templates.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
