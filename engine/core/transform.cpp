#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"

namespace engine {

const Transform* Transform::ParentTransform() const {
    SceneObject* parent = owner_.Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    ++version_;
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    ++version_;
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    ++version_;
}

Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::LocalToWorld() const {
    const Transform* parent = ParentTransform();
    return parent ? parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::Position() const {
    const Transform* parent = ParentTransform();
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::Rotation() const {
    const Transform* parent = ParentTransform();
    return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::LossyScale() const {
    const Transform* parent = ParentTransform();
    return parent ? parent->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
    const Transform* parent = ParentTransform();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    const Transform* parent = ParentTransform();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * glm::vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * glm::vec4(world, 1.f));
}

void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::Self) {
        SetPosition(Position() + TransformDirection(delta));
    } else {
        SetPosition(Position() + delta);
    }
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    const Quat r = EulerToQuat(eulerDegrees);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * r);
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    const Quat r = AngleAxis(degrees, axis);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * r);
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
    SetRotation(LookRotation(worldTarget - Position(), up));
}

}  // namespace engine
