#pragma once
// Small shared pieces of the Bullet bookkeeping: conversions between our maths and Bullet's,
// and finding our records behind Bullet's collision objects.
#include <cstdint>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/stable_sort.h"

namespace engine::physics_internal {

// Shapes thinner than this would make Bullet's margins turn inside out.
inline constexpr float kMinExtent = 1e-4f;

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToVec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// Our constructor takes w first while Bullet's takes it last, so the order changes in both
// directions.
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
// Compares by exact bits: 0.0 and -0.0 give different values.
inline uint64_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Scale is left out, since a btTransform here is only rotation and position; BuildShape works
// scale into the shape and offset instead.
inline btTransform PoseOf(const SceneObject& object) {
    const Transform& t = object.GetTransform();
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

// Null for a static collider, and also for a trigger that no body carries.
inline BodyState* BodyOf(const Record& r) {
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

inline int LayerOf(const Record& r) {
    return r.kind == Kind::Body ? static_cast<const BodyState&>(r).layer
                                : static_cast<const ColliderState&>(r).layer;
}

inline bool IsDynamic(const BodyState* b) {
    return b && !b->kinematic;
}

inline Record* RecordOf(const btCollisionObject* object) {
    return object ? static_cast<Record*>(object->getUserPointer()) : nullptr;
}

// The collider behind one side of a contact point: compounds name their child by index.
inline ColliderState* ColliderOf(Record* r, int index) {
    if (!r) return nullptr;
    if (r->kind != Kind::Body) return static_cast<ColliderState*>(r);
    auto& members = static_cast<BodyState*>(r)->members;
    // Child indices match positions in members because RebuildCompound adds the children in that
    // order.
    if (index >= 0 && size_t(index) < members.size()) return members[size_t(index)];
    return members.size() == 1 ? members[0] : nullptr;
}

inline bool Doomed(const Collider& c) {
    if (c.IsDestroyPending()) return true;
    for (const SceneObject* o = c.Owner(); o; o = o->Parent())
        if (o->IsDestroyPending()) return true;
    return false;
}

}  // namespace engine::physics_internal
