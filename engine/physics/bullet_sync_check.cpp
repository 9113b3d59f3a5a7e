// The sync's checking mode: after a sync, every collider and body of the world is read again
// from scratch, as if nothing had been remembered, and compared with what the sync left in
// Bullet. The sync's caches (bullet_sync.cpp) may only ever skip work whose result would have
// been the same; a difference here is a cache that kept something stale.
#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_support.h"
#include "engine/physics/bullet_world.h"

namespace engine::physics_internal {
namespace {

std::string PathOf(const SceneObject* object) {
    std::string path;
    for (const SceneObject* o = object; o; o = o->Parent())
        path = "/" + o->Name() + path;
    return path;
}

std::string TypeOf(const Component& c) {
    if (!c.TypeName().empty()) return c.TypeName();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(c).name());
}

std::string NameOf(const Component& c) {
    return TypeOf(c) + " on " + PathOf(c.Owner());
}

std::string Text(const btVector3& v) {
    std::ostringstream out;
    out.precision(9);
    out << "(" << v.x() << ", " << v.y() << ", " << v.z() << ")";
    return out.str();
}

std::string Text(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    std::ostringstream out;
    out.precision(9);
    out << "at " << Text(t.getOrigin()) << " turned (" << q.x() << ", " << q.y() << ", " << q.z() << ", "
        << q.w() << ")";
    return out.str();
}

template <class T>
std::string Text(const T& v) {
    std::ostringstream out;
    out.precision(9);
    out << v;
    return out.str();
}

std::string Text(const Vec3& v) {
    return Text(ToBt(v));
}

std::string Text(const ShapeParams& p) {
    static const char* const kinds[] = {"box", "sphere", "capsule"};
    return std::string(kinds[int(p.kind)]) + " centre " + Text(p.center) + " size " + Text(p.size) +
           " radius " + Text(p.radius) + " height " + Text(p.height) + " direction " + Text(p.direction);
}

// Close enough for what is worked out again from moved parts (a member's pose within its body
// after the body moved): a cache that kept a stale value is off by far more.
bool Near(float a, float b) {
    return std::abs(a - b) <= 1e-4f * (1 + std::max(std::abs(a), std::abs(b)));
}
bool Near(const btVector3& a, const btVector3& b) {
    return Near(a.x(), b.x()) && Near(a.y(), b.y()) && Near(a.z(), b.z());
}
bool Near(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; ++r)
        if (!Near(a.getBasis()[r], b.getBasis()[r])) return false;
    return Near(a.getOrigin(), b.getOrigin());
}
bool Same(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
    for (int a = 0; a < 3; ++a)
        if (lo[a] < outerLo[a] || hi[a] > outerHi[a]) return false;
    return true;
}

// How far from its centre the shape reaches.
float Radius(const btCollisionShape& shape) {
    if (auto* box = dynamic_cast<const btBoxShape*>(&shape)) return box->getHalfExtentsWithMargin().length();
    if (auto* capsule = dynamic_cast<const btCapsuleShape*>(&shape))
        return capsule->getHalfHeight() + capsule->getRadius();
    if (auto* sphere = dynamic_cast<const btSphereShape*>(&shape)) return sphere->getRadius();
    btVector3 centre;
    btScalar radius;
    shape.getBoundingSphere(centre, radius);
    return radius + centre.length();
}

// Every live collider and body below `object`, and for each object that has a live body the
// first of them, in one walk: the check runs at every step of every physics test.
void GatherLive(const SceneObject& object, std::vector<Collider*>& colliders, std::vector<Rigidbody*>& bodies,
                std::unordered_map<const SceneObject*, const Rigidbody*>& bodyOn) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
        if (!component->IsActiveAndEnabled()) continue;
        if (auto* c = dynamic_cast<Collider*>(component.get())) {
            colliders.push_back(c);
        } else if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) {
            bodies.push_back(rb);
            bodyOn.try_emplace(&object, rb);
        }
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
        GatherLive(*object.Child(i), colliders, bodies, bodyOn);
}

}  // namespace

void BulletWorld::CheckEverySync(std::function<void(const std::string&)> report) {
    checkReport_ = std::move(report);
}

void BulletWorld::Mismatch(const Component& who, const std::string& field, const std::string& bullet,
                           const std::string& scene) const {
    // Named only here: a check that finds nothing builds no text.
    Mismatch(NameOf(who), field, bullet, scene);
}

void BulletWorld::Mismatch(const std::string& what, const std::string& field, const std::string& bullet,
                           const std::string& scene) const {
    checkReport_("physics sync: " + what + ": " + field + ": " + bullet + " in the simulation, " + scene +
                 " in the scene");
}

void BulletWorld::CheckSync(bool deferFar) {
    if (!pendingStatics_.empty())
        checkReport_("physics sync: " + std::to_string(pendingStatics_.size()) +
                     " static colliders are still waiting to go into the simulation");
    CheckRegistration();
    for (const auto& cs : colliders_)
        if (cs) CheckCollider(*cs, deferFar);
    for (const auto& bs : bodies_)
        CheckBody(*bs);
    CheckPairs();
}

void BulletWorld::CheckRegistration() {
    checkColliders_.clear();
    checkBodies_.clear();
    checkBodyOn_.clear();
    for (const SceneObject* root : world_.RootObjects())
        GatherLive(*root, checkColliders_, checkBodies_, checkBodyOn_);
    for (const Collider* c : checkColliders_)
        if (!c->state_ || c->state_->world != this) Mismatch(*c, "registration", "missing", "live");
    for (const Rigidbody* rb : checkBodies_)
        if (!rb->state_) Mismatch(*rb, "registration", "missing", "live");
}

const Rigidbody* BulletWorld::CheckOwningBody(const Collider& c) const {
    // The first live body on the collider's object or above it, as found by the walk.
    for (const SceneObject* o = c.Owner(); o; o = o->Parent())
        if (auto it = checkBodyOn_.find(o); it != checkBodyOn_.end()) return it->second;
    return nullptr;
}

void BulletWorld::CheckCollider(const ColliderState& cs, bool deferFar) {
    const Collider& c = *cs.collider;
    const SceneObject& owner = *c.Owner();
    const Watch& w = watches_[cs.index];
    if (c.state_ != &cs || w.cs != &cs) Mismatch(c, "its record", "another's", "its own");
    if (!c.IsActiveAndEnabled()) Mismatch(c, "registration", "present", "not live");
    if (cs.trigger != c.IsTrigger()) Mismatch(c, "isTrigger", Text(cs.trigger), Text(c.IsTrigger()));
    const Rigidbody* body = CheckOwningBody(c);
    const Rigidbody* had = cs.body ? cs.body->rb : nullptr;
    if (had != body) Mismatch(c, "its body", had ? NameOf(*had) : "none", body ? NameOf(*body) : "none");
    const ShapeParams params = c.Shape();
    if (cs.params != params) Mismatch(c, "shape", Text(cs.params), Text(params));
    const bool member = cs.body && !cs.trigger;
    if (!member && cs.layer != owner.Layer()) Mismatch(c, "layer", Text(cs.layer), Text(owner.Layer()));
    if (!member && !cs.object) {
        Mismatch(c, "its own collision object", "missing", "needed");
        return;
    }
    if (member && (cs.memberIndex < 0 || size_t(cs.memberIndex) >= cs.body->members.size() ||
                   cs.body->members[size_t(cs.memberIndex)] != &cs)) {
        Mismatch(c, "its place in the body", Text(cs.memberIndex), "another");
        return;
    }
    const uint64_t version = owner.GetTransform().WorldVersion();
    // A move left waiting for a body to come near (see the top of bullet_sync.cpp): Bullet has
    // it where it was, so only that no body can meet it there or here is checked.
    if (deferFar && w.deferrable && w.deferredInStep == step_ && w.seenVersion != version) {
        CheckWaitingMove(cs);
        return;
    }
    // Members are made again only when they change within their body; the body's own turns
    // change their world scale by rounding alone.
    const Vec3 scale = owner.GetTransform().LossyScale();
    if (member ? !Near(ToBt(cs.scale), ToBt(scale)) : cs.scale != scale)
        Mismatch(c, "world scale", Text(cs.scale), Text(scale));
    ColliderState& fresh = checkFresh_;
    fresh.collider = cs.collider;
    fresh.body = nullptr;
    BuildShape(fresh, params, scale, true);
    const btCollisionShape& shape = *cs.shape;
    const btCollisionShape& freshShape = *fresh.shape;
    if (typeid(shape) != typeid(freshShape)) {
        Mismatch(c, "shape class", typeid(shape).name(), typeid(freshShape).name());
    } else {
        btVector3 lo, hi, freshLo, freshHi;
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        freshShape.getAabb(btTransform::getIdentity(), freshLo, freshHi);
        const bool same = member ? Near(lo, freshLo) && Near(hi, freshHi) : lo == freshLo && hi == freshHi;
        if (!same || shape.getMargin() != freshShape.getMargin())
            Mismatch(c, "shape's extent", Text(hi - lo), Text(freshHi - freshLo));
    }
    if (member) {
        const btCompoundShape& compound = *cs.body->compound;
        if (cs.memberIndex >= compound.getNumChildShapes() ||
            compound.getChildShape(cs.memberIndex) != cs.shape.get()) {
            Mismatch(c, "shape in its body's compound", "another", "its own");
            return;
        }
        const btTransform inBody = compound.getChildTransform(cs.memberIndex);
        fresh.body = cs.body;
        const btTransform pose = MemberPose(fresh);
        if (!Near(inBody, pose)) Mismatch(c, "pose within its body", Text(inBody), Text(pose));
        return;
    }
    if (cs.object->getCollisionShape() != cs.shape.get())
        Mismatch(c, "shape of its collision object", "another", "its own");
    const btTransform pose = WorldPose(fresh);
    if (!Same(cs.object->getWorldTransform(), pose))
        Mismatch(c, "pose", Text(cs.object->getWorldTransform()), Text(pose));
    CheckBounds(cs);
}

void BulletWorld::CheckBounds(const ColliderState& cs) {
    const btBroadphaseProxy* proxy = cs.object->getBroadphaseHandle();
    if (!proxy) {
        Mismatch(*cs.collider, "presence", "missing", "live");
        return;
    }
    // Bullet widens the bounds by a few centimetres for contacts.
    btVector3 lo, hi;
    cs.shape->getAabb(cs.object->getWorldTransform(), lo, hi);
    const btVector3 slack(0.1f, 0.1f, 0.1f);
    if (!Inside(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax) ||
        !Inside(proxy->m_aabbMin, proxy->m_aabbMax, lo - slack, hi + slack))
        Mismatch(*cs.collider, "bounds", Text(proxy->m_aabbMin) + " to " + Text(proxy->m_aabbMax),
                 Text(lo) + " to " + Text(hi));
}

void BulletWorld::CheckWaitingMove(const ColliderState& cs) {
    CheckBounds(cs);
    const btBroadphaseProxy* proxy = cs.object->getBroadphaseHandle();
    if (!proxy) return;
    ColliderState& fresh = checkFresh_;
    fresh.collider = cs.collider;
    fresh.body = nullptr;
    BuildShape(fresh, cs.collider->Shape(), cs.collider->Owner()->GetTransform().LossyScale(), true);
    const btVector3 centre = WorldPose(fresh).getOrigin();
    const float r = Radius(*fresh.shape);
    for (const Reach& z : reach_) {
        btVector3 out;
        for (int a = 0; a < 3; ++a)
            out[a] = std::max({z.lo[a] - centre[a], centre[a] - z.hi[a], btScalar(0)});
        const bool here = out.length2() <= r * r;
        const bool there = proxy->m_aabbMin.x() <= z.hi.x() && z.lo.x() <= proxy->m_aabbMax.x() &&
                           proxy->m_aabbMin.y() <= z.hi.y() && z.lo.y() <= proxy->m_aabbMax.y() &&
                           proxy->m_aabbMin.z() <= z.hi.z() && z.lo.z() <= proxy->m_aabbMax.z();
        if (here || there)
            Mismatch(*cs.collider, "move left waiting", Text(cs.object->getWorldTransform()),
                     Text(WorldPose(fresh)) + " within a body's reach");
    }
}

void BulletWorld::CheckBody(const BodyState& bs) {
    const Rigidbody& rb = *bs.rb;
    const SceneObject& owner = *rb.Owner();
    const btRigidBody& body = *bs.body;
    if (rb.state_ != &bs) Mismatch(rb, "its record", "another's", "its own");
    if (!rb.IsActiveAndEnabled()) Mismatch(rb, "registration", "present", "not live");
    if (!body.getBroadphaseHandle()) Mismatch(rb, "presence", "missing", "live");
    const bool kinematic = rb.IsKinematic();
    if (bs.kinematic != kinematic || body.isKinematicObject() != kinematic)
        Mismatch(rb, "isKinematic", Text(body.isKinematicObject()), Text(kinematic));
    const float mass = std::max(rb.Mass(), 1e-4f);
    if (bs.mass != mass) Mismatch(rb, "mass", Text(bs.mass), Text(mass));
    const float invMass = kinematic ? 0.f : 1.f / mass;
    if (body.getInvMass() != invMass) Mismatch(rb, "inverse mass", Text(body.getInvMass()), Text(invMass));
    const int k = rb.Constraints();
    const btVector3 linear(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1,
                           k & kFreezePositionZ ? 0 : 1);
    const btVector3 angular(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1,
                            k & kFreezeRotationZ ? 0 : 1);
    if (bs.constraints != k || body.getLinearFactor() != linear || body.getAngularFactor() != angular)
        Mismatch(rb, "constraints", Text(bs.constraints), Text(k));
    if (bs.layer != owner.Layer()) Mismatch(rb, "layer", Text(bs.layer), Text(owner.Layer()));
    // Kinematic bodies are put where their transform says at every sync; a dynamic one's pose
    // came back from Bullet through its transform.
    const btTransform pose = PoseOf(owner);
    if (kinematic ? !Same(body.getWorldTransform(), pose) : !Near(body.getWorldTransform(), pose))
        Mismatch(rb, "pose", Text(body.getWorldTransform()), Text(pose));
    // The compound holds the members as they are now. Its inertia is left alone: it is worked
    // out when the compound is built again or a member changes size, not when a member only
    // moves within the body (see the top of bullet_sync.cpp).
    const btCompoundShape& compound = *bs.compound;
    if (bs.compoundDirty || size_t(compound.getNumChildShapes()) != bs.members.size())
        Mismatch(rb, "number of shapes", Text(compound.getNumChildShapes()), Text(bs.members.size()));
}

void BulletWorld::CheckPairs() {
    // Bullet asks whether two objects may meet only when it makes their pair: whatever changes
    // the answer must have made the pair again.
    const auto describe = [](const Record& r) {
        if (r.kind == Kind::Body) return NameOf(*static_cast<const BodyState&>(r).rb);
        return NameOf(*static_cast<const ColliderState&>(r).collider);
    };
    btBroadphasePairArray& pairs = dynamics_->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const Record* a = RecordOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
        const Record* b = RecordOf(static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
        if (a && b && !ShouldPair(*a, *b))
            Mismatch(describe(*a) + " and " + describe(*b), "their pair", "kept", "not allowed");
    }
}

}  // namespace engine::physics_internal
