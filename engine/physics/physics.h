#pragma once
// The physics world of a World: gravity, the layer collision matrix, ray casts and the fixed
// step. A world service (`world.Service<Physics>()`), created on first use and stepped at the
// world's physics step; it survives scene loads and goes away with the World.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Collider;
class ComponentRegistry;
class RenderSystem;
class Rigidbody;
class SceneObject;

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

enum class WaitAnswer { Keep, Hurry, Move };

// Moves that matter only to what can meet or see them: a conveyor's slats or a turning obstacle
// far down the track. Such a component asks Physics::MayWait every frame and, while it may,
// keeps the frame's move instead of making it; CatchUp makes every kept move, in order, exactly
// as they would have been made. The physics calls it before any step in which a body could
// reach what the motion moves, before a ray or an explicit sync, and when MayWait says no; so a
// runner, a ray or a picture meets the parts where they would have been anyway.
class WaitingMotion {
  public:
    virtual void CatchUp() = 0;

  protected:
    WaitingMotion() = default;
    WaitingMotion(const WaitingMotion&) = delete;
    WaitingMotion& operator=(const WaitingMotion&) = delete;
    // Forgets the kept moves: nothing can meet what goes away.
    ~WaitingMotion();

  private:
    friend class physics_internal::BulletWorld;
    physics_internal::BulletWorld* waitingIn_ = nullptr;
    size_t slot_ = 0;
    // How far from the root's origin what it moves can be, found once the colliders are in
    // the simulation; negative until then.
    float radius_ = -1;
};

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
    // The checking mode, for tests: after every sync (each step, ray cast and SyncTransforms)
    // every collider and body is read again from scratch and compared with what the sync left
    // in the simulation. Each difference goes to `report`, naming the collider or body and what
    // differs; an empty function turns it off. Off, it costs one test per sync.
    void CheckEverySync(std::function<void(const std::string&)> report);

    // A step leaves a moved static collider (or a trigger without a body) where Bullet last
    // had it while no body could reach it, and brings it up to date once one could: a long
    // track turns and slides far more than its runners meet. Off, every move reaches Bullet at
    // the next step; the results are the same either way, which is what the switch is for.
    void SetDeferFarColliders(bool defer);

    // Whether `motion` may keep this frame's move waiting: nothing draws the world (there is a
    // renderer and it draws nothing), far colliders may wait, and no body came near enough at the
    // last step. What it moves are the colliders below `root` (their own objects, not members
    // of a body), anywhere within their present distance from the root's origin plus `margin`
    // (world units): turned any way about the origin, or slid up to `margin` farther.
    // Hurry: keep it, but a body is getting near: make some of the kept moves now, so that the
    // rest is little when it comes. Move: what was kept has been caught up; make the move now.
    WaitAnswer MayWait(WaitingMotion& motion, const SceneObject& root, float margin);
    // The motion moves now without asking (it has kept as much as it means to): what it kept is
    // caught up and it no longer waits.
    void StopWaiting(WaitingMotion& motion);

    physics_internal::BulletWorld& Internal() { return *impl_; }

  private:
    std::unique_ptr<physics_internal::BulletWorld> impl_;
    ScopedFrameHook hook_;
    RenderSystem* renderer_ = nullptr;
};

// Makes Rigidbody, BoxCollider, SphereCollider and CapsuleCollider available to templates.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
