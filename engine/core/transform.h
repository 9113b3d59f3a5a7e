#pragma once
// Position, rotation and scale of a scene object relative to its parent. World values are
// cached and recomputed on the first read after this transform or an ancestor changed, so they
// are always current, whoever moved which ancestor.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return owner_; }
    const Transform* ParentTransform() const;

    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    // Scale in world space, ignoring shear from rotated, unevenly scaled parents.
    Vec3 LossyScale() const;
    // The same values, leaving this transform's own world matrix unbuilt when it is stale: for
    // asking where something is without paying for the matrix nobody may ever read.
    Vec3 PeekPosition() const;
    Vec3 PeekLossyScale() const;
    // The world rotation, leaving a transform that was only slid since its last refresh unplaced:
    // a slide keeps the turn, so what the next refresh would keep is returned as it is.
    Quat PeekRotation() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;

    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Directions are turned but neither scaled nor moved.
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

    // Bumped by every change of this transform's own local values; lets observers such as the
    // physics layer notice that game code moved an object.
    uint64_t Version() const { return version_; }
    // Grows whenever the world pose may have changed: a change of this transform or of any
    // ancestor, or a new parent. Unchanged means the world values are exactly as last read.
    // Cheap enough to ask of every collider every step: it computes nothing.
    uint64_t WorldVersion() const {
        if (unseen_) See();
        return worldVersion_;
    }
    // The owner was given a new parent: everything below it sits somewhere new.
    void OnParentChanged();

  private:
    void Touch();
    void MarkWorldDirty();
    void Refresh() const;
    void RefreshMatrix() const;
    void See() const;
    SceneObject& owner_;
    // A transform whose matrix is stale always has stale descendants: a cache is only filled after
    // its parent's matrix. Likewise an unseen one (its world version grew since anyone read it) has unseen
    // descendants, as a read marks the ancestors seen too. So marking stops at the first node
    // that is both already, and neither reading the version nor the pose has to walk far.
    // First, next to the owner's layer: the physics sync reads them for every collider.
    uint64_t worldVersion_ = 0;
    mutable bool unseen_ = true;
    // The position, rotation and scale are stale.
    mutable bool dirty_ = true;
    // Stale only because the local position changed: the world rotation and scale still hold.
    mutable bool turnKept_ = false;
    // The matrix is stale: it is built apart, as most moved things are only ever asked where
    // they are (by the physics, by game code) and a leaf's matrix is read by no one else.
    mutable bool matrixDirty_ = true;
    mutable bool inverseDirty_ = true;
    Vec3 localPosition_{0.f};
    Quat localRotation_{kIdentityRotation};
    Vec3 localScale_{1.f};
    uint64_t version_ = 0;
    mutable Mat4 world_{1.f};
    mutable Mat4 inverse_{1.f};
    mutable Vec3 position_{0.f};
    mutable Quat rotation_{kIdentityRotation};
    mutable Vec3 lossyScale_{1.f};
};

}  // namespace engine
