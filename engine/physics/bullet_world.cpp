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

class PairFilter final : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const BulletWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Record* a = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const Record* b = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        // An object with no record behind it pairs with nothing.
        return a && b && world_.ShouldPair(*a, *b);
    }

  private:
    const BulletWorld& world_;
};

class SweptLegSolver final : public btSequentialImpulseConstraintSolver {
  public:
    explicit SweptLegSolver(const BulletWorld& world) : world_(world) { order_.reserve(256); }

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
    TrackDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                       btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
        awake_.reserve(256);  // bodies come in a race too (a dropping block's at its first touch)
    }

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

// Keeps the order of what remains, and does nothing if the value is absent.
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
    // Bullet's blocks are kept for the whole process, but a race still meets kinds of pairs and
    // crowds of contacts the races before it did not: the algorithms and manifolds of a new
    // pair (up to 128 bytes), and the solver's and the pair cache's arrays growing (512 bytes to
    // 8 KiB). Counted from whole races of levels 1 to 31, about 100 KiB in all.
    for (size_t size = 16; size <= 128; size += 16)
        KeepBulletBlocks(size, 32);
    for (const auto& [size, count] :
         {std::pair<size_t, size_t>{512, 16}, {1024, 16}, {2048, 8}, {4096, 4}, {8192, 2}})
        KeepBulletBlocks(size, count);
    // The lists a step works in keep their storage from step to step; made this large at the
    // start, the first crowded moments of a race do not have to grow them.
    constexpr size_t kPairs = 256, kPoints = 1024;
    found_.reserve(kPoints);
    foundScratch_.reserve(kPoints);
    points_.reserve(kPoints);
    for (auto* pairs : {&triggers_, &contacts_, &nextPairs_})
        pairs->reserve(kPairs);
    events_.reserve(kPairs);
    eventScratch_.reserve(kPairs);
    endedScratch_.reserve(kPairs);
    sideContacts_.reserve(kPairs);
    listenerObjects_.reserve(kMaxListenerObjects);
    listeners_.reserve(4 * kMaxListenerObjects);
    reach_.reserve(64);
    positionsBefore_.reserve(64);
    moved_.reserve(kPairs);
    waitingScratch_.reserve(kPairs);
    boundsScratch_.reserve(kPairs);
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
        // Both rows are written so the table stays symmetric and LayersCollide needs to read only
        // one of them.
        layerMasks_[size_t(a)] |= 1u << b;
        layerMasks_[size_t(b)] |= 1u << a;
    } else {
        layerMasks_[size_t(a)] &= ~(1u << b);
        layerMasks_[size_t(b)] &= ~(1u << a);
    }
    // Pairs that already exist were filtered under the old table, so a real change makes the next
    // Sync call ReaddAll; setting the same value again costs nothing.
    if (layerMasks_[size_t(a)] != before) layersChanged_ = true;
}

bool BulletWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
    return (layerMasks_[size_t(a)] >> b) & 1u;
}

// Decides from kind, body and layer, all of which must be set before an object enters the world. A
// trigger counts as part of the body carrying it, so it does not report that body's own solid
// colliders.
bool BulletWorld::ShouldPair(const Record& a, const Record& b) const {
    const BodyState* ba = BodyOf(a);
    const BodyState* bb = BodyOf(b);
    // The null test matters: two static colliders both have a null body and must not count as the
    // same one.
    if (ba && ba == bb) return false;  // one body does not touch itself
    if (!LayersCollide(LayerOf(a), LayerOf(b))) return false;
    // Triggers need a body on one side; solid pairs need a dynamic one, else nothing would move.
    if (a.kind == Kind::Trigger || b.kind == Kind::Trigger) return ba || bb;
    // Kinematic against static or kinematic is dropped here; such a pair is only kept when a
    // trigger is involved.
    return IsDynamic(ba) || IsDynamic(bb);
}

void BulletWorld::ReaddAll() {
    // The pair filter only runs when a pair is made, so every pair is made anew.
    for (auto& bs : bodies_) {
        // Taking the body out and back in gives it a new broadphase proxy, which makes its pairs
        // pass the filter again.
        RemoveBody(*bs);
        AddBody(*bs);
    }
    for (auto& cs : colliders_) {
        // Solid members of a body have no object of their own; they were covered by their body
        // above.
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

// The slot is emptied rather than erased, so the indices of other colliders stay valid until
// CloseColliderGaps. The local unique_ptr keeps the record alive through EndPairs and frees it on
// return.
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

// Both vectors have their holes at the same positions and erase_if keeps order, so they still
// match afterwards: with slot 1 of 0, 1, 2 empty, the old 2 becomes 1 in both. This must run
// before Sync walks the watches, as a blank watch has no owner to read.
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
        // Bodies come before colliders within each root, so a collider joins its compound directly
        // instead of being added as static and then moved.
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

// The collider's pose in its body's frame; cs.body must not be null.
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
            // The remaining members have shifted in the list, so their memberIndex may be out of
            // date. While this flag is set, SyncCollider leaves the child transforms alone.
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

// ---- bodies --------------------------------------------------------------------------------

void BulletWorld::ConfigureBody(BodyState& bs) {
    const Rigidbody& rb = *bs.rb;
    btRigidBody& body = *bs.body;
    bs.kinematic = rb.IsKinematic();
    bs.mass = std::max(rb.Mass(), 1e-4f);
    bs.constraints = rb.Constraints();
    bs.settingsChanged = false;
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
        // An empty compound has no extent to work inertia out from, so a solid ball is assumed:
        // 0.4 * mass * 0.25, which is 0.2 for a mass of 2.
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
    // Removes from the back, so no remaining child has to change its index.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (size_t i = 0; i < bs.members.size(); ++i) {
        ColliderState& m = *bs.members[i];
        m.memberIndex = int(i);
        // The child index has to equal the position in members, because ColliderOf turns the index
        // in a contact point back into a collider that way.
        compound.addChildShape(MemberPose(m), m.shape.get());
    }
    // Only now that the old children are gone does the compound no longer point at these shapes.
    bs.retiredShapes.clear();
    bs.compoundDirty = false;
    UpdateMassProps(bs);
    dynamics_->updateSingleAabb(bs.body.get());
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

// ---- stepping ------------------------------------------------------------------------------

Vec3 BulletWorld::Velocity(const BodyState& s) {
    return ToVec(s.body->getLinearVelocity());
}
// Ignored for kinematic bodies, whose velocity follows from how their transform moves.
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
    if (rb.UseGravity()) v += gravity * dt;
    v += bs.force * (invMass * dt) + bs.acceleration * dt + bs.impulse * invMass + bs.velocityChange;
    v *= 1.f / (1.f + std::max(rb.Drag(), 0.f) * dt);
    w *= 1.f / (1.f + std::max(rb.AngularDrag(), 0.f) * dt);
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
    // Rotation is restored only when all three axes are frozen; with one or two frozen, the
    // solver's result is taken as it is.
    const bool turns = (bs.constraints & kFreezeRotation) != kFreezeRotation;
    if (!turns) pose.setRotation(ToBt(t.Rotation()));
    body.setWorldTransform(pose);
    t.SetPosition(ToVec(p));
    if (turns) t.SetRotation(ToQuat(pose.getRotation()));
    // Records our own change to the transform, so the next SyncBody does not take it for a move by
    // game code.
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
