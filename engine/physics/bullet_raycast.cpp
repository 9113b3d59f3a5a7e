// Ray casts: Bullet finds the nearest shape; the entry point is recomputed exactly on it.
#include "engine/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_support.h"

namespace engine::physics_internal {

namespace {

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

}  // namespace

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
