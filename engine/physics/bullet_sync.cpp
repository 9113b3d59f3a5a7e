// The sync: what brings Bullet in line with the scene graph before each step, each ray cast and
// each explicit sync (Physics::SyncTransforms). It keeps what it last gave Bullet and skips what
// cannot have changed; the rules for what it skips are all here.
//
// When a collider is read again. Reading a collider (SyncCollider) means asking for its settings
// (trigger flag, shape), its owner's layer and world scale and the chain of objects above it,
// and giving Bullet whatever of them changed. A collider is read at a sync when, since it was
// last read:
//  1. its owner's world version moved: the owner or an object above it was moved, turned,
//     scaled or given a new parent (Transform::WorldVersion);
//  2. one of its setters changed a value (Collider::Change marks its Watch::changed);
//  3. its owner's layer is not the one it was read with (not for a member of a body's compound,
//     which collides on its body's layer); or
//  4. it is a kind of collider of one's own (not a box, sphere or capsule), whose changes
//     nobody announces: its Shape() and IsTrigger() are asked at every sync and compared.
// Except that in a step (not a ray cast or an explicit sync) a move alone (1 without 2-4, and
// the same objects above it) of a collider with an object of its own and no body (a static
// collider, or a trigger that no body carries) is left where Bullet has it while no body's
// reach over the step (FindReach) meets the collider where it is or where Bullet has it
// (Reaches). It is read once a body's reach meets it, at the first step in which it has not
// moved again, and at any ray cast or explicit sync. And after each step, a trigger that a
// body carries is put where its owner now is, which counts as a read.
//
// What a read does. First the chain is hashed (HashChain). For a collider with an object of its
// own, the objects above it are walked again only when some object of the world got a new
// parent since they were last found the same (World::ParentChanges, SameChain); its pose is its
// owner's world version. For a member of a body, the chain runs up to the body: the sum of the
// local versions (Transform::Version) of its owner and the objects between it and the body, the
// body's local scale and the world version of the body's parent, since the body's own moves and
// turns do not move a member within it. Then:
//  - a changed trigger flag, or a new chain that puts it under another body: it leaves its body
//    or its object and comes in again as a new one would (Reattach);
//  - chain, shape settings and layer all as they were: nothing more;
//  - only its world scale changed: its shape is made again in place when its class stays;
//  - its shape settings changed: a new shape, and a member's compound is built again;
//  - a new layer: its object goes out of Bullet and back in, as pairs are filtered only when made;
//  - its pose, and for an object of its own its bounds, go to Bullet.
//
// Bodies. A body's settings (mass, kinematic switch, frozen axes) are read only after one of its
// setters changed a value (BodyState::settingsChanged); its owner's layer is compared at every
// sync. Its pose goes to Bullet at every sync while it is kinematic, and otherwise when its
// owner's world version moved since Bullet's pose was written back to it after the last step.
// Its compound is built again when a member came, went or got a new shape; its mass and inertia
// are worked out again then and when a member's shape was made again in place, but not when a
// member only moves within it: legs turning about their hub leave the runner's inertia as it
// was. Drag and gravity are read by each step's integration and are not kept.
//
// Besides: new static colliders stay out of Bullet until the end of the sync, and go in in an
// order hashed from their serials; a change of the layer collision matrix adds everything again;
// a collider or body that comes or goes (OnEnable, OnDisable) is taken in or out at once.
//
// The checking mode (Physics::CheckEverySync, bullet_sync_check.cpp) reads everything again after
// every sync, minding none of the above, and reports what differs. The tests run with it.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_support.h"
#include "engine/physics/bullet_world.h"

namespace engine::physics_internal {

// ---- the sync ------------------------------------------------------------------------------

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
    if (checkReport_) CheckSync(deferFar);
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

// ---- colliders -----------------------------------------------------------------------------

void BulletWorld::SettingsChanged(ColliderState& cs) {
    watches_[cs.index].changed = true;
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

void BulletWorld::SyncBody(BodyState& bs) {
    const Rigidbody& rb = *bs.rb;
    btRigidBody& body = *bs.body;
    SceneObject& owner = *rb.Owner();
    // Its settings are read only after a setter changed one; its layer, as a collider's owner's,
    // at every sync.
    if (bs.settingsChanged || owner.Layer() != bs.layer) {
        bs.settingsChanged = false;
        if (rb.IsKinematic() != bs.kinematic || owner.Layer() != bs.layer) {
            // A body keeps the filtering it was added with, so it goes out and comes back in.
            RemoveBody(bs);
            const bool switched = rb.IsKinematic() != bs.kinematic;
            bs.layer = owner.Layer();
            ConfigureBody(bs);
            if (switched) {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
                body.setInterpolationWorldTransform(body.getWorldTransform());
            }
            AddBody(bs);
        } else if (std::max(rb.Mass(), 1e-4f) != bs.mass || rb.Constraints() != bs.constraints) {
            ConfigureBody(bs);
        }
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

// ---- the bodies' reach ---------------------------------------------------------------------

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

}  // namespace engine::physics_internal
