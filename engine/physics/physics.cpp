#include "engine/physics/physics.h"

#include "engine/core/component_registry.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/render/render_system.h"

namespace engine {

// The hook's callback uses impl_, so impl_ is declared before hook_: it is built first and
// destroyed last, and the callback cannot run without it.
Physics::Physics(World& world)
    : impl_(std::make_unique<physics_internal::BulletWorld>(world)),
      hook_(world, FrameStep::Physics, 0, "physics", [this] { Step(float(GameTime::kFixedDeltaTime)); }) {
    // Colliders woken before the physics existed (while a tree was being built).
    impl_->RegisterExisting();
}

// Defaulted here because destroying impl_ needs the complete BulletWorld type, which the header
// only declares.
Physics::~Physics() = default;

Vec3 Physics::Gravity() const {
    return impl_->gravity;
}
void Physics::SetGravity(const Vec3& gravity) {
    impl_->gravity = gravity;
}

void Physics::SetLayerCollision(int layerA, int layerB, bool collide) {
    impl_->SetLayerCollision(layerA, layerB, collide);
}

bool Physics::SetLayerCollision(std::string_view layerA, std::string_view layerB, bool collide) {
    const Layers& layers = impl_->GetWorld().Layers();
    const int a = layers.IndexOf(layerA), b = layers.IndexOf(layerB);
    // A negative index marks an unknown name, and the matrix is then left as it was. When both
    // names are unknown, the log mentions only the first.
    if (a < 0 || b < 0) {
        Log::Error("Physics: unknown layer \"" + std::string(a < 0 ? layerA : layerB) + "\"");
        return false;
    }
    impl_->SetLayerCollision(a, b, collide);
    return true;
}

bool Physics::LayersCollide(int layerA, int layerB) const {
    return impl_->LayersCollide(layerA, layerB);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                      uint32_t layerMask, TriggerQuery triggers) {
    return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

void Physics::SyncTransforms() {
    impl_->Sync();
}

void Physics::Step(float dt) {
    impl_->Step(dt);
}

void Physics::CheckEverySync(std::function<void(const std::string&)> report) {
    impl_->CheckEverySync(std::move(report));
}

void Physics::SetDeferFarColliders(bool defer) {
    impl_->deferFarColliders = defer;
}

WaitAnswer Physics::MayWait(WaitingMotion& motion, const SceneObject& root, float margin) {
    // Only a renderer that draws nothing (a headless run) says that nobody looks; without one
    // the world may be looked at in other ways (a test, a tool).
    if (!renderer_) renderer_ = impl_->GetWorld().FindService<RenderSystem>();
    const bool unseen = renderer_ && !renderer_->Backend().Draws();
    return impl_->MayWait(motion, root, margin, unseen);
}

void Physics::StopWaiting(WaitingMotion& motion) {
    impl_->Release(motion);
}

WaitingMotion::~WaitingMotion() {
    if (waitingIn_) waitingIn_->Forget(*this);
}

Rigidbody* RaycastHit::Body() const {
    // Null both for a hit without a collider and for a static collider.
    return collider ? collider->AttachedRigidbody() : nullptr;
}

namespace {
template <class T>
ComponentRegistry::Entry<T> RegisterCollider(ComponentRegistry& registry, std::string name) {
    auto entry = registry.Register<T>(std::move(name));
    entry.Field("center", &Collider::Center, &Collider::SetCenter)
        .Field("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger);
    return entry;
}
}  // namespace

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
        .Field("drag", &Rigidbody::Drag, &Rigidbody::SetDrag)
        .Field("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag)
        .Field("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
        .Field("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetKinematic)
        .Field("constraints", &Rigidbody::Constraints, &Rigidbody::SetConstraints);
    RegisterCollider<BoxCollider>(registry, "BoxCollider")
        .Field("size", &BoxCollider::Size, &BoxCollider::SetSize);
    RegisterCollider<SphereCollider>(registry, "SphereCollider")
        .Field("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
    RegisterCollider<CapsuleCollider>(registry, "CapsuleCollider")
        .Field("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
        .Field("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight)
        .Field("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
}

}  // namespace engine
