#pragma once
// Slides children of one transform in their own frames, as Transform::Translate(delta,
// Space::Self) would, while the parent stays where it is: for many moves at once (a conveyor's
// waiting moves), on copies of the children's local positions.
//
// Translate takes the child out to the world and back: its world position from the parent's
// matrix, plus the delta turned by its world rotation, back through the parent's inverse. Here
// are the same products and sums in the same order, four lanes at a time; each lane is one
// IEEE operation, as glm's own are, so the results are the transform's to the last bit
// (nothing fuses a multiply into an add: no -march on x86-64, -ffp-contract=off on arm64).
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class ChildSlide {
  public:
    // x, y, z and a spare lane that nothing reads back.
    typedef float Lanes __attribute__((vector_size(16)));
    // A child's world rotation, laid out for turning deltas.
    struct Turn {
        Lanes u;  // the vector part
        Lanes w;  // the scalar part in every lane
    };

    explicit ChildSlide(const Transform& parent) {
        const Mat4 toWorld = parent.LocalToWorld();
        const Mat4 toLocal = parent.WorldToLocal();
        for (int c = 0; c < 4; ++c) {
            toWorld_[c] = Lanes{toWorld[c].x, toWorld[c].y, toWorld[c].z, toWorld[c].w};
            toLocal_[c] = Lanes{toLocal[c].x, toLocal[c].y, toLocal[c].z, toLocal[c].w};
        }
    }

    static Lanes Load(const Vec3& v) { return Lanes{v.x, v.y, v.z, 0.f}; }
    static Vec3 Store(Lanes v) { return Vec3(v[0], v[1], v[2]); }
    static Turn TurnOf(const Quat& q) { return {Lanes{q.x, q.y, q.z, 0.f}, All(q.w)}; }
    static Lanes All(float f) { return Lanes{f, f, f, f}; }
    // glm::length: the root of (x² + y²) + z².
    static float Length(Lanes v) {
        const Lanes squares = v * v;
        return std::sqrt(squares[0] + squares[1] + squares[2]);
    }

    // Where a child at `local`, turned `turn` in the world (its Rotation()), is after
    // Translate(delta, Space::Self).
    Lanes Slide(Lanes local, const Turn& turn, Lanes delta) const {
        return Apply(toLocal_, Apply(toWorld_, local) + Rotate(turn, delta));
    }
    Vec3 Slide(const Vec3& local, const Quat& turn, const Vec3& delta) const {
        return Store(Slide(Load(local), TurnOf(turn), Load(delta)));
    }

  private:
    // glm's matrix times (p, 1): (m0 p.x + m1 p.y) + (m2 p.z + m3 × 1), and m3 × 1 is m3.
    static Lanes Apply(const Lanes (&m)[4], Lanes p) {
        return (m[0] * All(p[0]) + m[1] * All(p[1])) + (m[2] * All(p[2]) + m[3]);
    }

    // glm's cross product: (a.y b.z − b.y a.z, a.z b.x − b.z a.x, a.x b.y − b.x a.y).
    static Lanes Cross(Lanes a, Lanes b) {
        const Lanes aYzx = __builtin_shufflevector(a, a, 1, 2, 0, 3);
        const Lanes bZxy = __builtin_shufflevector(b, b, 2, 0, 1, 3);
        const Lanes aZxy = __builtin_shufflevector(a, a, 2, 0, 1, 3);
        const Lanes bYzx = __builtin_shufflevector(b, b, 1, 2, 0, 3);
        return aYzx * bZxy - bYzx * aZxy;
    }

    // glm's quaternion times a vector: v + ((u × v) w + u × (u × v)) × 2.
    static Lanes Rotate(const Turn& q, Lanes v) {
        const Lanes uv = Cross(q.u, v);
        const Lanes uuv = Cross(q.u, uv);
        return v + (uv * q.w + uuv) * All(2.f);
    }

    Lanes toWorld_[4];
    Lanes toLocal_[4];
};

}  // namespace engine
