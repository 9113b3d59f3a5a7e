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
    // Things slid every frame (conveyor slats, runners' parts) stay as turned and scaled as
    // they were: their next refresh need only place them again.
    const bool turnKept = !dirty_ || turnKept_;
    Touch();
    turnKept_ = turnKept;
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Touch();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Touch();
}

Mat4 Transform::LocalMatrix() const {
    // translate * rotate * scale without the full products: the translation's identity columns
    // only ever add zeros, so each column is the rotation's scaled, and the last the position.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    Mat4 m;
    m[0] = glm::vec4(r[0] * localScale_.x, 0.f);
    m[1] = glm::vec4(r[1] * localScale_.y, 0.f);
    m[2] = glm::vec4(r[2] * localScale_.z, 0.f);
    m[3] = glm::vec4(localPosition_, 1.f);
    return m;
}

void Transform::Touch() {
    ++version_;
    MarkWorldDirty();
}

void Transform::OnParentChanged() {
    MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
    // A stale matrix has stale descendants: a child's values are only filled after its parent's
    // matrix. The values of this node may have been read since, so they are marked anyway.
    const bool below = matrixDirty_ && unseen_;
    // One step up for everyone who read the version since it last grew; more would tell no one.
    if (!unseen_) {
        ++worldVersion_;
        unseen_ = true;
    }
    dirty_ = true;
    turnKept_ = false;
    matrixDirty_ = true;
    inverseDirty_ = true;
    if (below) return;
    for (size_t i = 0; i < owner_.ChildCount(); ++i)
        owner_.Child(i)->GetTransform().MarkWorldDirty();
}

void Transform::See() const {
    // The reader must hear of the next change of any ancestor, so the unseen ones above are
    // seen too; they form an unbroken run up from here, since an unseen node's children are.
    for (const Transform* t = this; t && t->unseen_; t = t->ParentTransform())
        t->unseen_ = false;
}

void Transform::Refresh() const {
    if (!dirty_) return;
    // The same products, in the same order, as deriving each value afresh from the parent's:
    // caching must not move anything by a rounding step.
    if (const Transform* parent = ParentTransform()) {
        parent->RefreshMatrix();
        position_ = Vec3(parent->world_ * glm::vec4(localPosition_, 1.f));
        if (!turnKept_) {
            rotation_ = parent->rotation_ * localRotation_;
            lossyScale_ = parent->lossyScale_ * localScale_;
        }
    } else {
        position_ = localPosition_;
        rotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    dirty_ = false;
    turnKept_ = false;
}

void Transform::RefreshMatrix() const {
    if (!matrixDirty_) return;
    Refresh();
    if (const Transform* parent = ParentTransform()) {
        parent->RefreshMatrix();
        world_ = parent->world_ * LocalMatrix();
    } else {
        world_ = LocalMatrix();
    }
    inverseDirty_ = true;
    matrixDirty_ = false;
}

Mat4 Transform::LocalToWorld() const {
    RefreshMatrix();
    return world_;
}

Mat4 Transform::WorldToLocal() const {
    RefreshMatrix();
    if (inverseDirty_) {
        inverse_ = glm::inverse(world_);
        inverseDirty_ = false;
    }
    return inverse_;
}

Vec3 Transform::Position() const {
    Refresh();
    return position_;
}

Quat Transform::Rotation() const {
    Refresh();
    return rotation_;
}

Vec3 Transform::LossyScale() const {
    Refresh();
    return lossyScale_;
}

Vec3 Transform::PeekPosition() const {
    if (!dirty_) return position_;
    const Transform* parent = ParentTransform();
    if (!parent) return localPosition_;
    parent->RefreshMatrix();
    return Vec3(parent->world_ * glm::vec4(localPosition_, 1.f));
}

Quat Transform::PeekRotation() const {
    if (!dirty_ || turnKept_) return rotation_;
    return Rotation();
}

Vec3 Transform::PeekLossyScale() const {
    if (!dirty_) return lossyScale_;
    const Transform* parent = ParentTransform();
    if (!parent) return localScale_;
    parent->Refresh();
    return parent->lossyScale_ * localScale_;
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
    RefreshMatrix();
    return Vec3(world_ * glm::vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    WorldToLocal();
    return Vec3(inverse_ * glm::vec4(world, 1.f));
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
    // Things spun every frame (coins, wheels) turn about an axis of exactly unit length, which
    // normalising would leave bit for bit as it is: skip the square root and the division.
    const Quat r =
        glm::dot(axis, axis) == 1.f ? glm::angleAxis(glm::radians(degrees), axis) : AngleAxis(degrees, axis);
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
