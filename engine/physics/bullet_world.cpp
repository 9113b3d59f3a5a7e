#include "engine/physics/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine::physics_internal {
namespace {

// Bullet multiplies the two sides' friction; this gives the usual 0.6 for two default colliders.
constexpr float kFriction = 0.7746f;
// Shapes thinner than this would make Bullet's margins turn inside out.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 ToVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

btTransform PoseOf(const SceneObject& object) {
    const Transform& t = object.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

BodyState* BodyOf(const Record& r) {
    switch (r.kind) {
        case Kind::Body:
            return const_cast<BodyState*>(static_cast<const BodyState*>(&r));
        case Kind::Trigger:
            return static_cast<const ColliderState&>(r).body;
        case Kind::Static:
            return nullptr;
    }
    return nullptr;
}

int LayerOf(const Record& r) {
    return r.kind == Kind::Body ? static_cast<const BodyState&>(r).layer
                                : static_cast<const ColliderState&>(r).layer;
}

bool IsDynamic(const BodyState* b) {
    return b && !b->kinematic;
}

Record* RecordOf(const btCollisionObject* object) {
    return object ? static_cast<Record*>(object->getUserPointer()) : nullptr;
}

// The collider behind one side of a contact point: compounds name their child by index.
ColliderState* ColliderOf(Record* r, int index) {
    if (!r) return nullptr;
    if (r->kind != Kind::Body) return static_cast<ColliderState*>(r);
    auto& members = static_cast<BodyState*>(r)->members;
    if (index >= 0 && size_t(index) < members.size()) return members[size_t(index)];
    return members.size() == 1 ? members[0] : nullptr;
}

bool Doomed(const Collider& c) {
    if (c.IsDestroyPending()) return true;
    for (const SceneObject* o = c.Owner(); o; o = o->Parent())
        if (o->IsDestroyPending()) return true;
    return false;
}

class PairFilter final : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const BulletWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Record* a = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Record* b = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && world_.ShouldPair(*a, *b);
    }

  private:
    const BulletWorld& world_;
};

class RayCallback final : public btCollisionWorld::ClosestRayResultCallback {
  public:
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool ignoreTriggers)
        : ClosestRayResultCallback(from, to), mask_(mask), ignoreTriggers_(ignoreTriggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Record* r = RecordOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!r || (ignoreTriggers_ && r->kind == Kind::Trigger)) return false;
        return (mask_ >> LayerOf(*r)) & 1u;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Only ever called with a hit nearer than the last, so the last child seen is the nearest.
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    int child = -1;

  private:
    uint32_t mask_;
    bool ignoreTriggers_;
};

// Exact entry of a ray (unit direction) into primitives in their own frame. Bullet's ray test
// finds the collider but is only good to a few millimetres, and the game stands things on hits.
bool EnterBox(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n) {
    float near = -SIMD_INFINITY, far = SIMD_INFINITY;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > half[i]) return false;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > near) {
            near = t1;
            axis = i;
        }
        far = std::min(far, t2);
    }
    if (axis < 0 || near < 0 || near > far) return false;
    t = near;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

bool EnterSphere(const btVector3& o, const btVector3& d, float r, float& t, btVector3& n) {
    const float b = o.dot(d), c = o.length2() - r * r;
    const float disc = b * b - c;
    if (c < 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) return false;
    n = (o + d * t).normalized();
    return true;
}

bool EnterCapsule(const btVector3& o, const btVector3& d, int axis, float r, float halfShaft, float& t,
                  btVector3& n) {
    bool found = false;
    float best = SIMD_INFINITY;
    // The side of the cylinder, between the two cap centres.
    btVector3 op = o, dp = d;
    op[axis] = 0;
    dp[axis] = 0;
    const float a = dp.length2();
    if (a > 1e-12f) {
        const float b = op.dot(dp), c = op.length2() - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0) {
            const float tc = (-b - std::sqrt(disc)) / a;
            const float along = o[axis] + d[axis] * tc;
            if (tc >= 0 && std::abs(along) <= halfShaft && c >= 0) {
                best = tc;
                n = (op + dp * tc).normalized();
                found = true;
            }
        }
    }
    for (float end : {-halfShaft, halfShaft}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        float ts;
        btVector3 ns;
        if (EnterSphere(o - centre, d, r, ts, ns) && ts < best) {
            const float along = o[axis] + d[axis] * ts;
            if ((end < 0 && along <= end) || (end > 0 && along >= end)) {
                best = ts;
                n = ns;
                found = true;
            }
        }
    }
    t = best;
    return found;
}

bool EnterShape(const btCollisionShape& shape, const btVector3& o, const btVector3& d, float& t,
                btVector3& n) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return EnterBox(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, n);
        case SPHERE_SHAPE_PROXYTYPE:
            return EnterSphere(o, d, static_cast<const btSphereShape&>(shape).getRadius(), t, n);
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            return EnterCapsule(o, d, capsule.getUpAxis(), capsule.getRadius(), capsule.getHalfHeight(), t,
                                n);
        }
        default:
            return false;
    }
}

// Members moved within their body carry no velocity of their own, so the solver sees a leg swept
// into the ground as a penetration to recover from, not as a push. Bullet's defaults recover
// shallow ones as velocity, a bounce, and deep ones at 0.8 a step, a lag; for such contacts the
// whole overlap is removed in the step, by position only, which is what a rigid leg would do.
class SweptLegSolver final : public btSequentialImpulseConstraintSolver {
  public:
    explicit SweptLegSolver(const BulletWorld& world) : world_(world) {}

  protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override {
        btContactSolverInfo sweep = info;
        sweep.m_splitImpulsePenetrationThreshold = SIMD_INFINITY;
        sweep.m_erp2 = 1;
        for (int i = 0; i < count; ++i)
            convertContact(manifolds[i], world_.MovedWithinBody(*manifolds[i]) ? sweep : info);
    }

  private:
    const BulletWorld& world_;
};

template <class T>
void EraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

// ---- set-up --------------------------------------------------------------------------------

BulletWorld::BulletWorld(World& world)
    : world_(world),
      config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<SweptLegSolver>(*this)),
      dynamics_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get())),
      filter_(std::make_unique<PairFilter>(*this)) {
    layerMasks_.fill(kAllLayers);
    // Gravity, drag and forces are integrated here, so that their definitions hold exactly.
    dynamics_->setGravity(btVector3(0, 0, 0));
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders never move on their own: their bounds are refreshed when we move them.
    dynamics_->setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() {
    for (auto& cs : colliders_) {
        RemoveOwnObject(*cs);
        cs->collider->state_ = nullptr;
    }
    for (auto& bs : bodies_) {
        dynamics_->removeRigidBody(bs->body.get());
        bs->rb->state_ = nullptr;
    }
    dynamics_.reset();
    colliders_.clear();
    bodies_.clear();
}

// ---- layers --------------------------------------------------------------------------------

void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return;
    const uint32_t before = layerMasks_[size_t(a)];
    if (collide) {
        layerMasks_[size_t(a)] |= 1u << b;
        layerMasks_[size_t(b)] |= 1u << a;
    } else {
        layerMasks_[size_t(a)] &= ~(1u << b);
        layerMasks_[size_t(b)] &= ~(1u << a);
    }
    if (layerMasks_[size_t(a)] != before) layersChanged_ = true;
}

bool BulletWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
    return (layerMasks_[size_t(a)] >> b) & 1u;
}

bool BulletWorld::ShouldPair(const Record& a, const Record& b) const {
    const BodyState* ba = BodyOf(a);
    const BodyState* bb = BodyOf(b);
    if (ba && ba == bb) return false;  // one body does not touch itself
    if (!LayersCollide(LayerOf(a), LayerOf(b))) return false;
    // Triggers need a body on one side; solid pairs need a dynamic one, else nothing would move.
    if (a.kind == Kind::Trigger || b.kind == Kind::Trigger) return ba || bb;
    return IsDynamic(ba) || IsDynamic(bb);
}

void BulletWorld::ReaddAll() {
    // The pair filter only runs when a pair is made, so every pair is made anew.
    for (auto& bs : bodies_) {
        RemoveBody(*bs);
        AddBody(*bs);
    }
    for (auto& cs : colliders_) {
        if (!cs->object) continue;
        RemoveOwnObject(*cs);
        AddOwnObject(*cs);
    }
    layersChanged_ = false;
}

// ---- registration --------------------------------------------------------------------------

ColliderState* BulletWorld::NewCollider(Collider& collider) {
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &collider;
    cs->serial = nextSerial_++;
    collider.state_ = cs.get();
    colliders_.push_back(std::move(cs));
    return colliders_.back().get();
}

void BulletWorld::Register(Collider& collider) {
    if (collider.state_) return;
    Attach(*NewCollider(collider));
}

void BulletWorld::Unregister(Collider& collider) {
    ColliderState* cs = collider.state_;
    if (!cs) return;
    Detach(*cs);
    collider.state_ = nullptr;
    auto it =
        std::find_if(colliders_.begin(), colliders_.end(), [cs](const auto& p) { return p.get() == cs; });
    std::unique_ptr<ColliderState> own = std::move(*it);
    colliders_.erase(it);
    // The books are straight before any game code runs, since the callbacks may do anything.
    EndPairs(*own);
}

void BulletWorld::Register(Rigidbody& rb) {
    if (rb.state_) return;
    auto owned = std::make_unique<BodyState>();
    BodyState& bs = *owned;
    bs.rb = &rb;
    bs.compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, bs.compound.get(), btVector3(1, 1, 1));
    bs.body = std::make_unique<btRigidBody>(info);
    bs.body->setUserPointer(static_cast<Record*>(&bs));
    bs.body->setFriction(kFriction);
    bs.body->setDamping(0, 0);
    bs.body->setFlags(bs.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const btTransform pose = PoseOf(*rb.Owner());
    bs.body->setWorldTransform(pose);
    bs.body->setInterpolationWorldTransform(pose);
    bs.layer = rb.Owner()->Layer();
    bs.chain = HashChain(rb.Owner(), nullptr);
    rb.state_ = &bs;
    bodies_.push_back(std::move(owned));
    ConfigureBody(bs);
    AddBody(bs);
    if (!bs.kinematic) {
        bs.body->setLinearVelocity(ToBt(rb.velocity_));
        bs.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    }
    // Colliders already in the world that now belong to this body move into its compound.
    for (Collider* c : rb.Owner()->GetComponentsInChildren<Collider>())
        if (c->state_ && c->state_->body != &bs && ResolveOwner(*c) == &bs) Reattach(*c->state_);
}

void BulletWorld::Unregister(Rigidbody& rb) {
    BodyState* bs = rb.state_;
    if (!bs) return;
    rb.velocity_ = Velocity(*bs);
    rb.angularVelocity_ = AngularVelocity(*bs);
    std::vector<ColliderState*> orphans = bs->members;
    orphans.insert(orphans.end(), bs->triggers.begin(), bs->triggers.end());
    for (ColliderState* cs : orphans)
        Detach(*cs);
    RemoveBody(*bs);
    rb.state_ = nullptr;
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [bs](const auto& p) { return p.get() == bs; });
    std::unique_ptr<BodyState> own = std::move(*it);
    bodies_.erase(it);
    // They go to the next body above, or become static where they stand.
    for (ColliderState* cs : orphans)
        Attach(*cs);
}

void BulletWorld::RegisterExisting() {
    for (SceneObject* root : world_.RootObjects()) {
        for (Rigidbody* rb : root->GetComponentsInChildren<Rigidbody>())
            if (rb->IsActiveAndEnabled()) Register(*rb);
        for (Collider* c : root->GetComponentsInChildren<Collider>())
            if (c->IsActiveAndEnabled()) Register(*c);
    }
}

BodyState* BulletWorld::ResolveOwner(const Collider& collider) const {
    for (const SceneObject* o = collider.Owner(); o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_) return rb->state_;
    return nullptr;
}

// ---- colliders -----------------------------------------------------------------------------

void BulletWorld::BuildShape(ColliderState& cs, const ShapeParams& p, const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (p.kind) {
        case ShapeKind::Box: {
            const Vec3 half = glm::max(glm::abs(p.size) * s * 0.5f, Vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            const float thinnest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(box->getMargin(), thinnest * 0.5f));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere:
            shape = std::make_unique<btSphereShape>(
                std::max(std::abs(p.radius) * std::max({s.x, s.y, s.z}), kMinExtent));
            break;
        case ShapeKind::Capsule: {
            const int axis = std::clamp(p.direction, 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(std::abs(p.radius) * across, kMinExtent);
            const float height = std::abs(p.height) * along;
            const float shaft = height - 2 * radius;
            if (shaft <= 0) {
                shape = std::make_unique<btSphereShape>(radius);
            } else if (axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(radius, shaft);
            } else if (axis == 1) {
                shape = std::make_unique<btCapsuleShape>(radius, shaft);
            } else {
                shape = std::make_unique<btCapsuleShapeZ>(radius, shaft);
            }
            break;
        }
    }
    cs.shape = std::move(shape);
    cs.offset = btTransform(btQuaternion::getIdentity(), ToBt(p.center * scale));
    cs.params = p;
    cs.scale = scale;
}

btTransform BulletWorld::WorldPose(const ColliderState& cs) const {
    return PoseOf(*cs.collider->Owner()) * cs.offset;
}

btTransform BulletWorld::MemberPose(const ColliderState& cs) const {
    return PoseOf(*cs.body->rb->Owner()).inverse() * WorldPose(cs);
}

void BulletWorld::AddOwnObject(ColliderState& cs) {
    if (!cs.object) {
        cs.object = std::make_unique<btCollisionObject>();
        cs.object->setUserPointer(static_cast<Record*>(&cs));
        cs.object->setFriction(kFriction);
    }
    cs.kind = cs.trigger ? Kind::Trigger : Kind::Static;
    cs.object->setCollisionShape(cs.shape.get());
    cs.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 (cs.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    cs.object->setWorldTransform(WorldPose(cs));
    // Bullet tests no pair of two sleepers, and refreshes no sleeper's bounds: static colliders
    // sleep, as we refresh them when they move; a trigger carried by a body must meet them.
    cs.object->forceActivationState(cs.trigger && cs.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    dynamics_->addCollisionObject(cs.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter);
}

void BulletWorld::RemoveOwnObject(ColliderState& cs) {
    if (cs.object && cs.object->getBroadphaseHandle()) dynamics_->removeCollisionObject(cs.object.get());
}

void BulletWorld::Attach(ColliderState& cs) {
    Collider& c = *cs.collider;
    SceneObject& owner = *c.Owner();
    cs.trigger = c.isTrigger;
    cs.body = ResolveOwner(c);
    cs.layer = owner.Layer();
    BuildShape(cs, c.Shape(), owner.GetTransform().LossyScale());
    if (cs.body && !cs.trigger) {
        cs.body->members.push_back(&cs);
        cs.body->compoundDirty = true;
        cs.chain = HashChain(&owner, cs.body->rb->Owner());
    } else {
        AddOwnObject(cs);
        if (cs.body) cs.body->triggers.push_back(&cs);
        cs.chain = HashChain(&owner, nullptr);
    }
}

void BulletWorld::Detach(ColliderState& cs) {
    if (cs.object) {
        RemoveOwnObject(cs);
        cs.object.reset();
    }
    if (cs.body) {
        if (cs.trigger) {
            EraseValue(cs.body->triggers, &cs);
        } else {
            EraseValue(cs.body->members, &cs);
            // Takes it out at once, so that its shape may go; the rest is rebuilt at the next sync.
            cs.body->compound->removeChildShape(cs.shape.get());
            cs.body->compoundDirty = true;
        }
    }
    cs.body = nullptr;
    cs.memberIndex = -1;
}

void BulletWorld::Reattach(ColliderState& cs) {
    Detach(cs);
    Attach(cs);
}

void BulletWorld::SyncCollider(ColliderState& cs) {
    Collider& c = *cs.collider;
    SceneObject& owner = *c.Owner();
    const bool member = cs.body && !cs.trigger;
    const ChainHash h = HashChain(&owner, member ? cs.body->rb->Owner() : nullptr);
    if (c.isTrigger != cs.trigger || (h.links != cs.chain.links && ResolveOwner(c) != cs.body)) {
        Reattach(cs);
        return;
    }
    const ShapeParams params = c.Shape();
    const bool follows = cs.trigger && cs.body;
    // Members collide on their body's layer; their own does not matter.
    const bool relayer = !member && owner.Layer() != cs.layer;
    if (h == cs.chain && params == cs.params && !follows && !relayer) return;
    cs.chain = h;
    const Vec3 scale = owner.GetTransform().LossyScale();
    const bool reshape = params != cs.params || scale != cs.scale;
    if (member) {
        if (reshape) {
            // The compound still points at the old shape until it is rebuilt.
            cs.body->retiredShapes.push_back(std::move(cs.shape));
            BuildShape(cs, params, scale);
            cs.body->compoundDirty = true;
        } else if (!cs.body->compoundDirty && cs.memberIndex >= 0) {
            cs.body->compound->updateChildTransform(cs.memberIndex, MemberPose(cs), true);
        }
        cs.movedInStep = step_;
        return;
    }
    if (reshape || relayer) {
        RemoveOwnObject(cs);
        if (reshape) BuildShape(cs, params, scale);
        cs.layer = owner.Layer();
        AddOwnObject(cs);
        return;
    }
    cs.object->setWorldTransform(WorldPose(cs));
    dynamics_->updateSingleAabb(cs.object.get());
}

ChainHash BulletWorld::HashChain(const SceneObject* object, const SceneObject* body) {
    // Runs for every collider every step, so it only adds: versions only ever grow, so their
    // sum changes with any of them while the chain stays the same, and `links` sees the chain.
    ChainHash h;
    for (const SceneObject* o = object; o; o = o->Parent()) {
        h.links = (h.links ^ reinterpret_cast<uintptr_t>(o)) * 0x100000001b3ull;
        if (o == body) {
            // The body's own moves do not move its members within it; its scale does.
            const Vec3& s = o->GetTransform().LocalScale();
            h.scale = Mix(Mix(Bits(s.x), Bits(s.y)), Bits(s.z));
        } else {
            h.pose += o->GetTransform().Version();
        }
    }
    return h;
}

// ---- bodies --------------------------------------------------------------------------------

void BulletWorld::ConfigureBody(BodyState& bs) {
    const Rigidbody& rb = *bs.rb;
    btRigidBody& body = *bs.body;
    bs.kinematic = rb.isKinematic;
    bs.mass = std::max(rb.mass, 1e-4f);
    bs.constraints = rb.constraints;
    if (bs.kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    const int k = bs.constraints;
    body.setLinearFactor(
        btVector3(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1));
    body.setAngularFactor(
        btVector3(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1));
    UpdateMassProps(bs);
    body.forceActivationState(DISABLE_DEACTIVATION);
}

void BulletWorld::UpdateMassProps(BodyState& bs) {
    btRigidBody& body = *bs.body;
    if (bs.kinematic) {
        // Mass 0 while kinematic, or the solver would let contacts push it.
        body.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (bs.compound->getNumChildShapes() > 0) {
            bs.compound->calculateLocalInertia(bs.mass, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (0.1f * bs.mass);  // a ball of radius 0.5
        }
        body.setMassProps(bs.mass, inertia);
    }
    body.updateInertiaTensor();
}

void BulletWorld::AddBody(BodyState& bs) {
    dynamics_->addRigidBody(bs.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bs.body->setGravity(btVector3(0, 0, 0));
}

void BulletWorld::RemoveBody(BodyState& bs) {
    dynamics_->removeRigidBody(bs.body.get());
}

void BulletWorld::RebuildCompound(BodyState& bs) {
    btCompoundShape& compound = *bs.compound;
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (size_t i = 0; i < bs.members.size(); ++i) {
        ColliderState& m = *bs.members[i];
        m.memberIndex = int(i);
        compound.addChildShape(MemberPose(m), m.shape.get());
    }
    bs.retiredShapes.clear();
    bs.compoundDirty = false;
    UpdateMassProps(bs);
    dynamics_->updateSingleAabb(bs.body.get());
}

void BulletWorld::SyncBody(BodyState& bs) {
    const Rigidbody& rb = *bs.rb;
    btRigidBody& body = *bs.body;
    SceneObject& owner = *rb.Owner();
    if (rb.isKinematic != bs.kinematic || owner.Layer() != bs.layer) {
        // A body keeps the filtering it was added with, so it goes out and comes back in.
        RemoveBody(bs);
        const bool switched = rb.isKinematic != bs.kinematic;
        bs.layer = owner.Layer();
        ConfigureBody(bs);
        if (switched) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setInterpolationWorldTransform(body.getWorldTransform());
        }
        AddBody(bs);
    } else if (std::max(rb.mass, 1e-4f) != bs.mass || rb.constraints != bs.constraints) {
        ConfigureBody(bs);
    }
    const ChainHash h = HashChain(&owner, nullptr);
    if (bs.kinematic || !(h == bs.chain)) {
        // Kinematic bodies go where their transform says and Bullet derives their velocity;
        // dynamic ones moved by game code jump there, keeping their velocity.
        const btTransform pose = PoseOf(owner);
        body.setWorldTransform(pose);
        if (!bs.kinematic) body.setInterpolationWorldTransform(pose);
        dynamics_->updateSingleAabb(&body);
    }
    bs.chain = h;
}

void BulletWorld::Sync() {
    if (layersChanged_) ReaddAll();
    for (size_t i = 0; i < bodies_.size(); ++i)
        SyncBody(*bodies_[i]);
    for (size_t i = 0; i < colliders_.size(); ++i)
        SyncCollider(*colliders_[i]);
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->compoundDirty) RebuildCompound(*bodies_[i]);
}

// ---- stepping ------------------------------------------------------------------------------

Vec3 BulletWorld::Velocity(const BodyState& s) {
    return ToVec(s.body->getLinearVelocity());
}
void BulletWorld::SetVelocity(BodyState& s, const Vec3& v) {
    if (!s.kinematic) s.body->setLinearVelocity(ToBt(v));
}
Vec3 BulletWorld::AngularVelocity(const BodyState& s) {
    return ToVec(s.body->getAngularVelocity());
}
void BulletWorld::SetAngularVelocity(BodyState& s, const Vec3& v) {
    if (!s.kinematic) s.body->setAngularVelocity(ToBt(v));
}

void BulletWorld::Integrate(BodyState& bs, float dt) {
    const Rigidbody& rb = *bs.rb;
    btRigidBody& body = *bs.body;
    const float invMass = 1.f / bs.mass;
    Vec3 v = ToVec(body.getLinearVelocity());
    Vec3 w = ToVec(body.getAngularVelocity());
    if (rb.useGravity) v += gravity * dt;
    v += bs.force * (invMass * dt) + bs.acceleration * dt + bs.impulse * invMass + bs.velocityChange;
    v *= 1.f / (1.f + std::max(rb.drag, 0.f) * dt);
    w *= 1.f / (1.f + std::max(rb.angularDrag, 0.f) * dt);
    for (int axis = 0; axis < 3; ++axis) {
        if (bs.constraints & (kFreezePositionX << axis)) v[axis] = 0;
        if (bs.constraints & (kFreezeRotationX << axis)) w[axis] = 0;
    }
    body.setLinearVelocity(ToBt(v));
    body.setAngularVelocity(ToBt(w));
    bs.force = bs.acceleration = bs.impulse = bs.velocityChange = Vec3(0.f);
}

void BulletWorld::WriteBack(BodyState& bs, const btVector3& before) {
    btRigidBody& body = *bs.body;
    btTransform pose = body.getWorldTransform();
    Transform& t = bs.rb->Owner()->GetTransform();
    // Frozen axes stay exactly where they were, not merely close.
    btVector3 p = pose.getOrigin();
    for (int axis = 0; axis < 3; ++axis)
        if (bs.constraints & (kFreezePositionX << axis)) p[axis] = before[axis];
    pose.setOrigin(p);
    const bool turns = (bs.constraints & kFreezeRotation) != kFreezeRotation;
    if (!turns) pose.setRotation(ToBt(t.Rotation()));
    body.setWorldTransform(pose);
    t.SetPosition(ToVec(p));
    if (turns) t.SetRotation(ToQuat(pose.getRotation()));
    bs.chain = HashChain(bs.rb->Owner(), nullptr);
}

void BulletWorld::Step(float dt) {
    Sync();
    positionsBefore_.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyState& bs = *bodies_[i];
        positionsBefore_[i] = bs.body->getWorldTransform().getOrigin();
        if (!bs.kinematic) Integrate(bs, dt);
    }
    dynamics_->stepSimulation(dt, 0, dt);
    ++step_;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyState& bs = *bodies_[i];
        if (!bs.kinematic) WriteBack(bs, positionsBefore_[i]);
        for (ColliderState* t : bs.triggers) {
            t->object->setWorldTransform(WorldPose(*t));
            dynamics_->updateSingleAabb(t->object.get());
        }
    }
    Gather();
    events_.clear();
    points_.clear();
    Diff(contacts_, false, EventType::CollisionEnter, std::nullopt, EventType::CollisionExit);
    Diff(triggers_, true, EventType::TriggerEnter, EventType::TriggerStay, EventType::TriggerExit);
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.type < b.type; });
    Dispatch();
}

bool BulletWorld::MovedWithinBody(const btPersistentManifold& manifold) const {
    if (manifold.getNumContacts() == 0) return false;
    const btManifoldPoint& p = manifold.getContactPoint(0);
    for (auto [object, index] :
         {std::pair{manifold.getBody0(), p.m_index0}, std::pair{manifold.getBody1(), p.m_index1}}) {
        Record* r = RecordOf(object);
        if (!r || r->kind != Kind::Body) continue;
        const ColliderState* member = ColliderOf(r, index);
        if (member && member->movedInStep == step_) return true;
    }
    return false;
}

// ---- contacts and triggers -----------------------------------------------------------------

void BulletWorld::Gather() {
    found_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        Record* ra = RecordOf(m->getBody0());
        Record* rb = RecordOf(m->getBody1());
        if (!ra || !rb) continue;
        const bool trigger = ra->kind == Kind::Trigger || rb->kind == Kind::Trigger;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Overlap means touching or deeper; contacts count from the moment Bullet keeps a point.
            if (trigger && p.getDistance() > 0) continue;
            ColliderState* a = ColliderOf(ra, p.m_index0);
            ColliderState* b = ColliderOf(rb, p.m_index1);
            if (!a || !b || a == b) continue;
            Vec3 normal = ToVec(p.m_normalWorldOnB);
            if (a->serial > b->serial) {
                std::swap(a, b);
                normal = -normal;
            }
            const Vec3 point = (ToVec(p.getPositionWorldOnA()) + ToVec(p.getPositionWorldOnB())) * 0.5f;
            found_.push_back({trigger, {a->serial, b->serial}, a, b, point, normal, p.getDistance()});
        }
    }
    std::stable_sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) {
        return std::tie(x.trigger, x.key) < std::tie(y.trigger, y.key);
    });
}

void BulletWorld::Diff(std::vector<ActivePair>& active, bool trigger, EventType enter,
                       std::optional<EventType> stay, EventType exit) {
    nextPairs_.clear();
    auto f = std::find_if(found_.begin(), found_.end(),
                          [trigger](const Found& x) { return x.trigger == trigger; });
    size_t i = 0;
    auto exitOne = [&](const ActivePair& p) {
        events_.push_back({exit, p.key, p.a, p.b, p.announcedA, p.announcedB, 0, 0});
    };
    while (f != found_.end() && f->trigger == trigger) {
        auto last = f;
        while (last != found_.end() && last->trigger == trigger && last->key == f->key)
            ++last;
        while (i < active.size() && active[i].key < f->key)
            exitOne(active[i++]);
        if (i < active.size() && active[i].key == f->key) {
            nextPairs_.push_back(active[i++]);
            if (stay) events_.push_back({*stay, f->key, f->a->collider, f->b->collider, false, false, 0, 0});
        } else {
            nextPairs_.push_back({f->key, f->a->collider, f->b->collider, false, false});
            const size_t first = points_.size();
            for (auto p = f; p != last; ++p)
                points_.push_back({p->point, p->normal, p->separation});
            events_.push_back(
                {enter, f->key, f->a->collider, f->b->collider, false, false, first, points_.size() - first});
        }
        f = last;
    }
    while (i < active.size())
        exitOne(active[i++]);
    active.swap(nextPairs_);
}

ActivePair* BulletWorld::FindPair(std::vector<ActivePair>& active, const PairKey& key) {
    auto it = std::lower_bound(active.begin(), active.end(), key,
                               [](const ActivePair& p, const PairKey& k) { return p.key < k; });
    return it != active.end() && it->key == key ? &*it : nullptr;
}

void BulletWorld::Dispatch() {
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event ev = events_[i];
        Collider* a = ev.a.Get();
        Collider* b = ev.b.Get();
        if (!a || !b) continue;
        const bool contact = ev.type == EventType::CollisionEnter || ev.type == EventType::CollisionExit;
        std::vector<ActivePair>& active = contact ? contacts_ : triggers_;
        if (ev.type == EventType::TriggerExit || ev.type == EventType::CollisionExit) {
            if (ev.announcedA) Deliver(ev.type, *a, *b, {});
            if (ev.announcedB) Deliver(ev.type, *b, *a, {});
            continue;
        }
        // A callback earlier in this step may have disabled, or doomed, one of the two.
        if (!a->state_ || !b->state_ || Doomed(*a) || Doomed(*b)) continue;
        if (ev.type == EventType::TriggerStay) {
            if (ActivePair* p = FindPair(active, ev.key); p && p->announcedA) Deliver(ev.type, *a, *b, {});
            if (ActivePair* p = FindPair(active, ev.key); p && p->announcedB) Deliver(ev.type, *b, *a, {});
            continue;
        }
        // Enter: each side is marked before it hears, so that an exit caused by its own handler
        // reaches it, and a side that never heard the enter never hears the exit.
        if (ActivePair* p = FindPair(active, ev.key)) {
            p->announcedA = true;
            DeliverSide(ev.type, *a, *b, ev, false);
        }
        if (ActivePair* p = FindPair(active, ev.key)) {
            p->announcedB = true;
            DeliverSide(ev.type, *b, *a, ev, true);
        }
    }
}

void BulletWorld::DeliverSide(EventType type, Collider& self, Collider& other, const Event& ev, bool flip) {
    sideContacts_.clear();
    for (size_t k = 0; k < ev.pointCount; ++k) {
        const Point& p = points_[ev.firstPoint + k];
        sideContacts_.push_back({p.point, flip ? -p.normal : p.normal, p.separation, &self, &other});
    }
    Deliver(type, self, other, sideContacts_);
}

void BulletWorld::EndPairs(const ColliderState& cs) {
    struct Ended {
        EventType type;
        ActivePair pair;
    };
    std::vector<Ended> ended;
    auto take = [&](std::vector<ActivePair>& active, EventType type) {
        for (const ActivePair& p : active)
            if (p.key.first == cs.serial || p.key.second == cs.serial) ended.push_back({type, p});
        std::erase_if(active, [&](const ActivePair& p) {
            return p.key.first == cs.serial || p.key.second == cs.serial;
        });
    };
    take(triggers_, EventType::TriggerExit);
    take(contacts_, EventType::CollisionExit);
    for (const Ended& e : ended) {
        Collider* a = e.pair.a.Get();
        Collider* b = e.pair.b.Get();
        if (!a || !b) continue;
        if (e.pair.announcedA) Deliver(e.type, *a, *b, {});
        if (e.pair.announcedB) Deliver(e.type, *b, *a, {});
    }
}

void BulletWorld::Deliver(EventType type, Collider& self, Collider& other,
                          std::span<const ContactPoint> contacts) {
    Rigidbody* otherBody = other.AttachedRigidbody();
    Collision collision{&self, &other, otherBody, otherBody ? otherBody->Owner() : other.Owner(), contacts};
    Rigidbody* ownBody = self.AttachedRigidbody();
    SceneObject* objects[2] = {self.Owner(),
                               ownBody && ownBody->Owner() != self.Owner() ? ownBody->Owner() : nullptr};
    for (SceneObject* object : objects) {
        if (!object) continue;
        // Indexed, because a handler may add components to the object.
        for (size_t i = 0; i < object->Components().size(); ++i) {
            Component* c = object->Components()[i].get();
            if (!c->IsActiveAndEnabled()) continue;
            auto* listener = dynamic_cast<CollisionListener*>(c);
            if (!listener) continue;
            world_.Guard(c->TypeName().empty() ? "collision callback" : c->TypeName(), [&] {
                switch (type) {
                    case EventType::CollisionEnter:
                        listener->OnCollisionEnter(collision);
                        break;
                    case EventType::CollisionExit:
                        listener->OnCollisionExit(collision);
                        break;
                    case EventType::TriggerEnter:
                        listener->OnTriggerEnter(other);
                        break;
                    case EventType::TriggerStay:
                        listener->OnTriggerStay(other);
                        break;
                    case EventType::TriggerExit:
                        listener->OnTriggerExit(other);
                        break;
                }
            });
        }
    }
}

// ---- ray casts -----------------------------------------------------------------------------

bool BulletWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                          uint32_t layerMask, TriggerQuery triggers) {
    Sync();
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0) || colliders_.empty()) return false;
    const Vec3 dir = direction / length;
    float reach = maxDistance;
    if (!std::isfinite(reach)) {
        // As far as the farthest corner of everything there is, and no farther: a ray of
        // astronomic length would cost its hit point its precision.
        btVector3 lo, hi;
        broadphase_->getBroadphaseAabb(lo, hi);
        float far = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 c(corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(),
                         corner & 4 ? hi.z() : lo.z());
            far = std::max(far, glm::length(c - origin));
        }
        reach = far + 1;
    }
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback callback(from, to, layerMask, triggers == TriggerQuery::Ignore);
    dynamics_->rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    ColliderState* cs = ColliderOf(RecordOf(callback.m_collisionObject), callback.child);
    if (!cs) return false;
    if (hit) {
        hit->distance = callback.m_closestHitFraction * reach;
        hit->normal = glm::normalize(ToVec(callback.m_hitNormalWorld));
        const btTransform pose = cs->object ? cs->object->getWorldTransform()
                                            : cs->body->body->getWorldTransform() *
                                                  cs->body->compound->getChildTransform(cs->memberIndex);
        // Solved from just short of the shape, since far away the quadratics lose their digits.
        btVector3 centre;
        btScalar radius;
        cs->shape->getBoundingSphere(centre, radius);
        const float skip = std::max(0.f, glm::dot(ToVec(pose(centre)) - origin, dir) - 2 * radius);
        float t;
        btVector3 n;
        const btVector3 start = ToBt(origin + dir * skip);
        if (EnterShape(*cs->shape, pose.invXform(start), pose.getBasis().transpose() * ToBt(dir), t, n)) {
            hit->distance = skip + t;
            hit->normal = ToVec(pose.getBasis() * n);
        }
        hit->point = origin + dir * hit->distance;
        hit->collider = cs->collider;
    }
    return true;
}

}  // namespace engine::physics_internal
