#include "engine/physics/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_allocator.h"
#include "engine/physics/bullet_support.h"

namespace engine::physics_internal {
namespace {

// Bullet multiplies the two sides' friction; this gives the usual 0.6 for two default colliders.
constexpr float kFriction = 0.7746f;
// Shapes thinner than this would make Bullet's margins turn inside out.
constexpr float kMinExtent = 1e-4f;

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

class SweptLegSolver final : public btSequentialImpulseConstraintSolver {
  public:
    explicit SweptLegSolver(const BulletWorld& world) : world_(world) {}

  protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override {
        btContactSolverInfo sweep = info;
        sweep.m_splitImpulsePenetrationThreshold = SIMD_INFINITY;
        sweep.m_erp2 = 1;
        // Contacts are solved one after another, so their order shows in the result. Bullet's
        // follows the history of its pair cache; ordered by the colliders, it depends only on
        // what touches what.
        order_.clear();
        for (int i = 0; i < count; ++i)
            order_.push_back({world_.ManifoldKey(*manifolds[i]), i});
        // Ties, if any, keep Bullet's order (std::stable_sort would allocate).
        std::sort(order_.begin(), order_.end());
        for (const auto& [key, i] : order_)
            convertContact(manifolds[i], world_.MovedWithinBody(*manifolds[i]) ? sweep : info);
    }

  private:
    const BulletWorld& world_;
    std::vector<std::pair<PairKey, int>> order_;
};

// Two of Bullet's passes each step go over every collision object of the world for the few they
// have work for: the bounds of the awake ones, the motion of the kinematic bodies. A long
// track's hundreds of static colliders sleep, as they are moved by hand (see AddOwnObject), so
// these passes go over a list of the others instead, gathered in the world's own order
// whenever an object comes or goes, and ask each the same question Bullet would.
class TrackDynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
        stale_ = true;
    }
    void removeCollisionObject(btCollisionObject* object) override {
        btDiscreteDynamicsWorld::removeCollisionObject(object);
        stale_ = true;
    }
    void addRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::addRigidBody(body);
        stale_ = true;
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        stale_ = true;
    }
    void removeRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        stale_ = true;
    }

    void updateAabbs() override {
        for (btCollisionObject* object : Awake())
            if (m_forceUpdateAllAabbs || object->isActive()) updateSingleAabb(object);
    }

  protected:
    void saveKinematicState(btScalar timeStep) override {
        for (btCollisionObject* object : Awake()) {
            btRigidBody* body = btRigidBody::upcast(object);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
        }
    }

  private:
    // Static and asleep when it came in: nothing but our own moves wakes such an object.
    const std::vector<btCollisionObject*>& Awake() {
        if (stale_) {
            awake_.clear();
            for (int i = 0; i < m_collisionObjects.size(); ++i) {
                btCollisionObject* object = m_collisionObjects[i];
                if (!object->isStaticObject() || object->isActive()) awake_.push_back(object);
            }
            stale_ = false;
        }
        return awake_;
    }
    std::vector<btCollisionObject*> awake_;
    bool stale_ = true;
};

template <class T>
void EraseValue(std::vector<T*>& v, T* value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// Bullet keeps pools of 4096 contact manifolds and 4096 collision algorithms by default, and
// writes each pool through as it builds its free list: 4.4 MB of every world's memory. A race
// has at most 16 manifolds and 30 algorithms at once (levels 1 to 45 with the bot); past a
// pool Bullet takes its blocks from the heap (our allocator, which keeps the blocks it is
// given back), so these sizes only bound what is set aside.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

// ---- set-up --------------------------------------------------------------------------------

BulletWorld::BulletWorld(World& world)
    : world_(world),
      // Before Bullet's first allocation of this world, so that its blocks are reused.
      config_((InstallBulletAllocator(), std::make_unique<btDefaultCollisionConfiguration>(PoolSizes()))),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<SweptLegSolver>(*this)),
      dynamics_(std::make_unique<TrackDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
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
    for (const Waiting& w : waiting_)
        w.motion->waitingIn_ = nullptr;
    for (auto& cs : colliders_) {
        if (!cs) continue;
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
        if (!cs || !cs->object) continue;
        RemoveOwnObject(*cs);
        AddOwnObject(*cs);
    }
    layersChanged_ = false;
}

// ---- registration --------------------------------------------------------------------------

ColliderState* BulletWorld::NewCollider(Collider& collider) {
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &collider;
    cs->world = this;
    cs->serial = nextSerial_++;
    collider.state_ = cs.get();
    cs->index = colliders_.size();
    Watch w;
    w.cs = cs.get();
    w.collider = &collider;
    w.owner = collider.Owner();
    const std::type_info& type = typeid(collider);
    w.ownKind =
        type == typeid(BoxCollider) || type == typeid(SphereCollider) || type == typeid(CapsuleCollider);
    watches_.push_back(w);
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
    std::unique_ptr<ColliderState> own = std::move(colliders_[cs->index]);
    watches_[cs->index] = Watch{};
    colliderGaps_ = true;
    // The books are straight before any game code runs, since the callbacks may do anything.
    EndPairs(*own);
}

void BulletWorld::SettingsChanged(ColliderState& cs) {
    watches_[cs.index].changed = true;
}

void BulletWorld::CloseColliderGaps() {
    if (!colliderGaps_) return;
    std::erase_if(colliders_, [](const auto& cs) { return !cs; });
    std::erase_if(watches_, [](const Watch& w) { return !w.cs; });
    for (size_t i = 0; i < colliders_.size(); ++i)
        colliders_[i]->index = i;
    colliderGaps_ = false;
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
    bs.seenVersion = rb.Owner()->GetTransform().WorldVersion();
    rb.state_ = &bs;
    auto& owner = bodyOwners_[rb.Owner()];
    owner.first = &bs;
    ++owner.second;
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
    if (auto owner = bodyOwners_.find(rb.Owner()); owner != bodyOwners_.end()) {
        if (--owner->second.second == 0) {
            bodyOwners_.erase(owner);
        } else if (owner->second.first == bs) {
            for (const auto& other : bodies_)
                if (other->rb->Owner() == rb.Owner()) owner->second.first = other.get();
        }
    }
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
    for (const SceneObject* o = collider.Owner(); o; o = o->Parent()) {
        auto it = bodyOwners_.find(o);
        if (it == bodyOwners_.end()) continue;
        if (it->second.second == 1) return it->second.first;
        // More than one body on the object: the first of its components.
        for (const auto& c : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_) return rb->state_;
    }
    return nullptr;
}

// ---- colliders -----------------------------------------------------------------------------

namespace {

// A new shape in `slot`, or, when `inPlace` and the slot holds one of the same class, the same
// one made again where it stands: a collider whose owner's scale changes keeps its shape, so
// that neither the heap nor Bullet's pairs and contacts see a new one.
template <class T, class... Args>
bool MakeShape(std::unique_ptr<btCollisionShape>& slot, bool inPlace, Args... args) {
    btCollisionShape* old = slot.get();
    if (inPlace && old && typeid(*old) == typeid(T)) {
        T* shape = static_cast<T*>(old);
        shape->~T();
        ::new (static_cast<void*>(shape)) T(args...);
        return true;
    }
    slot = std::make_unique<T>(args...);
    return false;
}

}  // namespace

bool BulletWorld::BuildShape(ColliderState& cs, const ShapeParams& p, const Vec3& scale, bool inPlace) {
    const Vec3 s = glm::abs(scale);
    bool kept = false;
    switch (p.kind) {
        case ShapeKind::Box: {
            const Vec3 half = glm::max(glm::abs(p.size) * s * 0.5f, Vec3(kMinExtent));
            kept = MakeShape<btBoxShape>(cs.shape, inPlace, ToBt(half));
            const float thinnest = std::min({half.x, half.y, half.z});
            cs.shape->setMargin(std::min(cs.shape->getMargin(), thinnest * 0.5f));
            break;
        }
        case ShapeKind::Sphere:
            kept = MakeShape<btSphereShape>(
                cs.shape, inPlace, std::max(std::abs(p.radius) * std::max({s.x, s.y, s.z}), kMinExtent));
            break;
        case ShapeKind::Capsule: {
            const int axis = std::clamp(p.direction, 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(std::abs(p.radius) * across, kMinExtent);
            const float height = std::abs(p.height) * along;
            const float shaft = height - 2 * radius;
            if (shaft <= 0) {
                kept = MakeShape<btSphereShape>(cs.shape, inPlace, radius);
            } else if (axis == 0) {
                kept = MakeShape<btCapsuleShapeX>(cs.shape, inPlace, radius, shaft);
            } else if (axis == 1) {
                kept = MakeShape<btCapsuleShape>(cs.shape, inPlace, radius, shaft);
            } else {
                kept = MakeShape<btCapsuleShapeZ>(cs.shape, inPlace, radius, shaft);
            }
            break;
        }
    }
    cs.offset = btTransform(btQuaternion::getIdentity(), ToBt(p.center * scale));
    cs.params = p;
    cs.scale = scale;
    return kept;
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
    if (cs.body) {
        InsertOwnObject(cs);
        return;
    }
    // A track's colliders come in the order they lie along it. Bullet's tree puts each new leaf
    // beside the nearest one, so in that order it grows into a chain and every insertion walks
    // it: building and tearing down grew with the square of the count. They go in at the next
    // sync, in an order that has nothing to do with where they lie.
    cs.pendingSlot = pendingStatics_.size();
    pendingStatics_.push_back(&cs);
}

void BulletWorld::InsertOwnObject(ColliderState& cs) {
    cs.object->setWorldTransform(WorldPose(cs));
    dynamics_->addCollisionObject(cs.object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter);
}

void BulletWorld::InsertPendingStatics() {
    if (pendingStatics_.empty()) return;
    std::erase(pendingStatics_, nullptr);
    // Serials are unique, so the order is the same on every run.
    auto scrambled = [](const ColliderState* c) { return c->serial * 0x9E3779B97F4A7C15ull; };
    std::sort(pendingStatics_.begin(), pendingStatics_.end(),
              [&](const ColliderState* a, const ColliderState* b) { return scrambled(a) < scrambled(b); });
    for (ColliderState* cs : pendingStatics_) {
        cs->pendingSlot = kNotPending;
        InsertOwnObject(*cs);
    }
    pendingStatics_.clear();
}

void BulletWorld::RemoveOwnObject(ColliderState& cs) {
    if (cs.pendingSlot != kNotPending) {
        pendingStatics_[cs.pendingSlot] = nullptr;
        cs.pendingSlot = kNotPending;
    }
    if (cs.object && cs.object->getBroadphaseHandle()) dynamics_->removeCollisionObject(cs.object.get());
}

void BulletWorld::Attach(ColliderState& cs) {
    Collider& c = *cs.collider;
    SceneObject& owner = *c.Owner();
    cs.trigger = c.IsTrigger();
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
    Remember(cs);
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
    ChainHash h;
    if (!member && SameChain(watches_[cs.index])) {
        h.links = cs.chain.links;
        h.pose = owner.GetTransform().WorldVersion();
    } else {
        h = HashChain(&owner, member ? cs.body->rb->Owner() : nullptr);
    }
    if (c.IsTrigger() != cs.trigger || (h.links != cs.chain.links && ResolveOwner(c) != cs.body)) {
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
    // Only its scale changed: the shape is made again where it stands when its class holds.
    const bool rescale = params == cs.params && scale != cs.scale;
    const bool reshape = params != cs.params || scale != cs.scale;
    if (member) {
        if (rescale && BuildShape(cs, params, scale, true)) {
            // Its place and bounds in the compound, and the body's mass, follow the new size.
            if (!cs.body->compoundDirty && cs.memberIndex >= 0) {
                cs.body->compound->updateChildTransform(cs.memberIndex, MemberPose(cs), true);
                cs.body->massDirty = true;
            }
        } else if (reshape) {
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
    if (rescale && !relayer && BuildShape(cs, params, scale, true)) {
        cs.object->setWorldTransform(WorldPose(cs));
        if (cs.object->getBroadphaseHandle()) dynamics_->updateSingleAabb(cs.object.get());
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
    // Runs for colliders that moved, every step for some, so it only adds: versions only ever
    // grow, so their sum changes with any of them while the chain stays the same, and `links`
    // sees the chain.
    ChainHash h;
    if (!body) {
        h.links = HashLinks(object);
        h.pose = object->GetTransform().WorldVersion();
        return h;
    }
    for (const SceneObject* o = object; o; o = o->Parent()) {
        h.links = (h.links ^ reinterpret_cast<uintptr_t>(o)) * 0x100000001b3ull;
        if (o != body) {
            h.pose += o->GetTransform().Version();
            continue;
        }
        // The body's own moves do not move its members within it; its scale does, and so does
        // anything above it.
        const Vec3& s = o->GetTransform().LocalScale();
        h.scale = Mix(Mix(Bits(s.x), Bits(s.y)), Bits(s.z));
        if (const SceneObject* above = o->Parent()) {
            h.links = (h.links ^ reinterpret_cast<uintptr_t>(above)) * 0x100000001b3ull;
            h.pose += above->GetTransform().WorldVersion();
        }
        break;
    }
    return h;
}

uint64_t BulletWorld::HashLinks(const SceneObject* object) {
    uint64_t links = 0;
    for (const SceneObject* o = object; o; o = o->Parent())
        links = (links ^ reinterpret_cast<uintptr_t>(o)) * 0x100000001b3ull;
    return links;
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
    const uint64_t version = owner.GetTransform().WorldVersion();
    if (bs.kinematic || version != bs.seenVersion) {
        // Kinematic bodies go where their transform says and Bullet derives their velocity;
        // dynamic ones moved by game code jump there, keeping their velocity.
        const btTransform pose = PoseOf(owner);
        body.setWorldTransform(pose);
        if (!bs.kinematic) body.setInterpolationWorldTransform(pose);
        dynamics_->updateSingleAabb(&body);
    }
    bs.seenVersion = version;
}

void BulletWorld::Remember(const ColliderState& cs) {
    Watch& w = watches_[cs.index];
    w.layer = cs.layer;
    w.trigger = cs.trigger;
    w.member = cs.body && !cs.trigger;
    w.deferrable = cs.object && !cs.body;
    w.changed = false;
    const ShapeParams& p = cs.params;
    float extent = 0;
    switch (p.kind) {
        case ShapeKind::Box:
            extent = glm::length(p.size) * 0.5f;
            break;
        case ShapeKind::Sphere:
            extent = std::abs(p.radius);
            break;
        case ShapeKind::Capsule:
            extent = std::max(std::abs(p.height) * 0.5f, std::abs(p.radius));
            break;
    }
    // The thinnest shapes are built a little thicker than asked.
    w.extent = glm::length(p.center) + extent + 2 * kMinExtent;
}

bool BulletWorld::Unchanged(const Watch& w) {
    // Members collide on their body's layer; every other collider on its own.
    if (!w.member && w.owner->Layer() != w.layer) return false;
    // A track standing still costs a look at each collider's owner, not at the collider too.
    if (w.ownKind) return !w.changed;
    const Collider& c = *w.collider;
    return !w.changed && c.IsTrigger() == w.trigger && c.Shape() == w.cs->params;
}

bool BulletWorld::SameChain(Watch& w) const {
    // Walking up to the root takes a miss at every ancestor, for every moved collider each step;
    // a chain only changes when some object gets a new parent.
    const uint64_t changes = world_.ParentChanges();
    if (w.linksCheckedAt == changes) return true;
    if (HashLinks(w.owner) != w.cs->chain.links) return false;
    w.linksCheckedAt = changes;
    return true;
}

void BulletWorld::Sync() {
    Sync(false, 0);
}

void BulletWorld::Sync(bool deferFar, float dt) {
    // A ray or an explicit sync sees everything where it would be.
    if (!deferFar) CatchUpAll();
    CloseColliderGaps();
    InsertPendingStatics();
    if (layersChanged_) ReaddAll();
    for (size_t i = 0; i < bodies_.size(); ++i)
        SyncBody(*bodies_[i]);
    moved_.clear();
    SyncWatches(deferFar);
    SyncCompounds();
    if (!moved_.empty() || !waiting_.empty()) {
        // Now that every body and what it carries is where this step starts from.
        FindReach(dt);
        // The moves of those that came within reach are made now and looked at as any other.
        if (CatchUpNear()) {
            SyncWatches(deferFar);
            SyncCompounds();
            FindReach(dt);
        }
    }
    for (size_t i : moved_) {
        Watch& w = watches_[i];
        // Left as it is, it stays "moved" and is looked at again at the next sync.
        if (!Reaches(w)) continue;
        SyncCollider(*w.cs);
        w.seenVersion = w.owner->GetTransform().WorldVersion();
        Remember(*w.cs);
    }
    // Those re-added while syncing (a new shape, a new layer).
    InsertPendingStatics();
}

void BulletWorld::SyncWatches(bool deferFar) {
    for (size_t i = 0; i < watches_.size(); ++i) {
        Watch& w = watches_[i];
        const uint64_t version = w.owner->GetTransform().WorldVersion();
        // Most colliders are the track standing still: nothing above them moved, so only what
        // game code may set directly on the collider is looked at.
        if (version == w.seenVersion && Unchanged(w)) continue;
        // Already left waiting by this step's first pass.
        if (deferFar && w.deferredInStep == step_ && version == w.deferredVersion) continue;
        // Re-bounding a moved collider in Bullet's tree costs far more than all of this, and a
        // long track has many that turn or slide where no runner is: such a move only has to
        // reach Bullet once a body could meet the collider. One that has come to rest is
        // brought up to date at once, so that it is not looked at again every step.
        if (deferFar && w.deferrable && version != w.deferredVersion && Unchanged(w) && SameChain(w)) {
            w.deferredVersion = version;
            w.deferredInStep = step_;
            moved_.push_back(i);
            continue;
        }
        SyncCollider(*w.cs);
        w.seenVersion = version;
        Remember(*w.cs);
    }
}

void BulletWorld::SyncCompounds() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyState& bs = *bodies_[i];
        if (bs.compoundDirty) {
            RebuildCompound(bs);
        } else if (bs.massDirty) {
            UpdateMassProps(bs);
            dynamics_->updateSingleAabb(bs.body.get());
        }
        bs.massDirty = false;
    }
}

// ---- waiting motions -----------------------------------------------------------------------

WaitAnswer BulletWorld::MayWait(WaitingMotion& motion, const SceneObject& root, float margin, bool unseen) {
    // Farther than the bodies' reach at the last step by this, a waiting motion starts to catch
    // up a little every frame: all at once, a long wait would take a frame's budget.
    constexpr float kLead = 40;
    WaitAnswer answer = unseen && deferFarColliders ? WaitAnswer::Keep : WaitAnswer::Move;
    if (answer == WaitAnswer::Keep && motion.waitingIn_ != this) {
        waiting_.push_back({&motion, &root, margin});
        motion.waitingIn_ = this;
        motion.slot_ = waiting_.size() - 1;
    }
    if (answer == WaitAnswer::Keep) {
        Waiting& w = waiting_[motion.slot_];
        w.root = &root;
        w.margin = margin;
        if (reachStep_ + 1 == step_ && w.motion->radius_ >= 0) {
            const btVector3 c = WaitingCentre(w);
            const float r = w.motion->radius_ + margin;
            // Near a body: it would only be caught up at the next step.
            if (MeetsReach(c - btVector3(r, r, r), c + btVector3(r, r, r))) {
                answer = WaitAnswer::Move;
            } else {
                const float l = r + kLead;
                if (MeetsReach(c - btVector3(l, l, l), c + btVector3(l, l, l))) answer = WaitAnswer::Hurry;
            }
        }
    }
    if (answer == WaitAnswer::Move) Release(motion);
    return answer;
}

void BulletWorld::Forget(WaitingMotion& motion) {
    if (motion.waitingIn_ != this) return;
    const size_t slot = motion.slot_;
    waiting_[slot] = waiting_.back();
    waiting_[slot].motion->slot_ = slot;
    waiting_.pop_back();
    motion.waitingIn_ = nullptr;
}

void BulletWorld::Release(WaitingMotion& motion) {
    if (motion.waitingIn_ != this) return;
    Forget(motion);
    motion.CatchUp();
}

void BulletWorld::CatchUpAll() {
    if (waiting_.empty()) return;
    // A catch-up may make or end other motions; those waiting now are caught up in the order
    // they began to wait.
    waitingScratch_.swap(waiting_);
    waiting_.clear();
    for (const Waiting& w : waitingScratch_)
        w.motion->waitingIn_ = nullptr;
    for (size_t i = 0; i < waitingScratch_.size(); ++i)
        waitingScratch_[i].motion->CatchUp();
    waitingScratch_.clear();
}

btVector3 BulletWorld::WaitingCentre(const Waiting& w) const {
    return ToBt(w.root->GetTransform().PeekPosition());
}

float BulletWorld::WaitingRadius(Waiting& w) {
    WaitingMotion& m = *w.motion;
    if (m.radius_ >= 0) return m.radius_ + w.margin;
    // Once, with the colliders in the simulation: the farthest corner of their bounds.
    const btVector3 c = WaitingCentre(w);
    float r2 = 0;
    boundsScratch_.clear();
    w.root->GetComponentsInChildren(boundsScratch_, true);
    for (const Collider* collider : boundsScratch_) {
        const ColliderState* cs = collider->state_;
        if (!cs || !cs->object || !cs->object->getBroadphaseHandle()) continue;
        const btBroadphaseProxy& p = *cs->object->getBroadphaseHandle();
        for (int a = 0; a < 8; ++a) {
            const btVector3 corner((a & 1 ? p.m_aabbMax : p.m_aabbMin).x(),
                                   (a & 2 ? p.m_aabbMax : p.m_aabbMin).y(),
                                   (a & 4 ? p.m_aabbMax : p.m_aabbMin).z());
            r2 = std::max(r2, (corner - c).length2());
        }
    }
    boundsScratch_.clear();
    m.radius_ = std::sqrt(r2);
    return m.radius_ + w.margin;
}

bool BulletWorld::CatchUpNear() {
    if (waiting_.empty()) return false;
    waitingScratch_.clear();
    for (size_t i = 0; i < waiting_.size();) {
        Waiting& w = waiting_[i];
        const btVector3 c = WaitingCentre(w);
        const float r = WaitingRadius(w);
        if (!MeetsReach(c - btVector3(r, r, r), c + btVector3(r, r, r))) {
            ++i;
            continue;
        }
        waitingScratch_.push_back(w);
        Forget(*w.motion);
    }
    for (const Waiting& w : waitingScratch_)
        w.motion->CatchUp();
    const bool any = !waitingScratch_.empty();
    waitingScratch_.clear();
    return any;
}

bool BulletWorld::MeetsReach(const btVector3& lo, const btVector3& hi) const {
    const auto meets = [&](const Reach& z) {
        return lo.x() <= z.hi.x() && z.lo.x() <= hi.x() && lo.y() <= z.hi.y() && z.lo.y() <= hi.y() &&
               lo.z() <= z.hi.z() && z.lo.z() <= hi.z();
    };
    if (reach_.empty() || !meets(reachAll_)) return false;
    for (const Reach& z : reach_)
        if (meets(z)) return true;
    return false;
}

void BulletWorld::FindReach(float dt) {
    // Beyond what a body's motion over the step accounts for: Bullet pairs things a few
    // centimetres apart, and a push out of a deep overlap can move a body by its own size.
    // Whatever it carries turns with it about its origin.
    constexpr float kSlack = 1;
    reach_.clear();
    reachStep_ = step_;
    for (const auto& owned : bodies_) {
        const BodyState& bs = *owned;
        const btRigidBody& body = *bs.body;
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
        const float size = (hi - lo).length() * 0.5f;
        for (const ColliderState* t : bs.triggers) {
            if (const btBroadphaseProxy* proxy = t->object->getBroadphaseHandle()) {
                lo.setMin(proxy->m_aabbMin);
                hi.setMax(proxy->m_aabbMax);
            }
        }
        const btVector3& origin = body.getWorldTransform().getOrigin();
        btVector3 farthest;
        for (int a = 0; a < 3; ++a)
            farthest[a] = std::max(std::abs(lo[a] - origin[a]), std::abs(hi[a] - origin[a]));
        const float radius = farthest.length();
        // The fastest it can go this step: its velocity, what is pending for it, gravity.
        const float invMass = bs.kinematic ? 0.f : 1.f / bs.mass;
        const float speed =
            body.getLinearVelocity().length() + glm::length(bs.impulse) * invMass +
            glm::length(bs.velocityChange) +
            dt * (glm::length(gravity) + glm::length(bs.force) * invMass + glm::length(bs.acceleration));
        const float grow = kSlack + size + dt * (speed + body.getAngularVelocity().length() * radius);
        const btVector3 g(grow, grow, grow);
        reach_.push_back({lo - g, hi + g});
        const Reach& z = reach_.back();
        if (reach_.size() == 1) {
            reachAll_ = z;
        } else {
            reachAll_.lo.setMin(z.lo);
            reachAll_.hi.setMax(z.hi);
        }
    }
}

bool BulletWorld::Reaches(const Watch& w) const {
    const Transform& t = w.owner->GetTransform();
    // Most moved colliders are found out of reach, and their world matrices would be built for
    // nothing.
    const Vec3 p = t.PeekPosition();
    const Vec3 s = glm::abs(t.PeekLossyScale());
    const float r = w.extent * std::max({s.x, s.y, s.z});
    const btBroadphaseProxy* proxy = w.cs->object->getBroadphaseHandle();
    if (!proxy) return true;
    const float r2 = r * r;
    const btVector3& bLo = proxy->m_aabbMin;
    const btVector3& bHi = proxy->m_aabbMax;
    // Plain arithmetic on the three axes: it runs for every moved collider far from the bodies,
    // every step.
    const auto meets = [&](const Reach& z) {
        // Where it is now...
        const float ox = std::max(std::max(z.lo.x() - p.x, p.x - z.hi.x()), 0.f);
        const float oy = std::max(std::max(z.lo.y() - p.y, p.y - z.hi.y()), 0.f);
        const float oz = std::max(std::max(z.lo.z() - p.z, p.z - z.hi.z()), 0.f);
        if (ox * ox + oy * oy + oz * oz <= r2) return true;
        // ...or where Bullet still has it.
        return bLo.x() <= z.hi.x() && z.lo.x() <= bHi.x() && bLo.y() <= z.hi.y() && z.lo.y() <= bHi.y() &&
               bLo.z() <= z.hi.z() && z.lo.z() <= bHi.z();
    };
    // The runners keep close together, so most of the track is out of all their reach at once.
    if (reach_.empty() || !meets(reachAll_)) return false;
    for (const Reach& z : reach_)
        if (meets(z)) return true;
    return false;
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
    bs.seenVersion = t.WorldVersion();
}

void BulletWorld::Step(float dt) {
    Sync(deferFarColliders, dt);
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
            // Bullet has the pose as it is now: the next sync has nothing to do unless it moves.
            watches_[t->index].seenVersion = t->collider->Owner()->GetTransform().WorldVersion();
        }
    }
    Gather();
    events_.clear();
    points_.clear();
    Diff(contacts_, false, EventType::CollisionEnter, std::nullopt, EventType::CollisionExit);
    Diff(triggers_, true, EventType::TriggerEnter, EventType::TriggerStay, EventType::TriggerExit);
    StableSort(events_, eventScratch_, [](const Event& a, const Event& b) { return a.type < b.type; });
    Dispatch();
}

}  // namespace engine::physics_internal
