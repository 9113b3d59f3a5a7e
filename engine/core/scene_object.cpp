#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children first, so that every component is gone before the object it belongs to.
    children_.clear();
    components_.clear();
}

void SceneObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
    // Children depend only on this combined value, so an unchanged result ends the walk.
    // Activating an object under an inactive parent stops here without calling the world.
    if (now == activeInHierarchy_) return;
    // Stored before the world is told, so hooks and the children's own refresh read the new state.
    activeInHierarchy_ = now;
    world_.OnActiveChanged(this);
    // A hook may have reparented or removed children: iterate by index against the live list.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->RefreshActiveInHierarchy();
}

SceneObject* SceneObject::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name && !child->destroyPending_) return child.get();
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty() && node) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "a//b" finds the same object as "a/b", and an empty path
        // gives this object itself.
        if (!part.empty()) node = node->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name && !child->destroyPending_) return child.get();
        if (SceneObject* hit = child->FindDescendant(name)) return hit;
    }
    return nullptr;
}

// The object must be in a container when this is called. The caller receives sole ownership and
// has to place it in a new list, or the object is destroyed with the returned pointer.
std::unique_ptr<SceneObject> SceneObject::DetachFromContainer() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    scene_ = nullptr;
    return self;
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == parent_ && (parent || scene_)) return;
    if (parent == this || (parent && parent->IsChildOf(this))) return;  // would make a cycle

    const Vec3 worldPos = transform_.Position();
    const Quat worldRot = transform_.Rotation();
    const Vec3 worldScale = transform_.LossyScale();

    std::unique_ptr<SceneObject> self = DetachFromContainer();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        scene_ = &world_.ActiveScene();
        scene_->roots_.push_back(std::move(self));
    }
    transform_.OnParentChanged();
    world_.OnParentChanged();

    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        const Vec3 parentScale = parent ? parent->transform_.LossyScale() : Vec3(1.f);
        Vec3 local;
        for (int i = 0; i < 3; ++i)
            local[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : 0.f;
        transform_.SetLocalScale(local);
    }
    RefreshActiveInHierarchy();
}

size_t SceneObject::SiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    const size_t from = SiblingIndex();
    // The list contains this object, so its size is at least 1 and the subtraction cannot wrap.
    index = std::min(index, siblings.size() - 1);
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + long(from));
    // The index counts positions after the removal: moving A to 2 in A, B, C leaves B, C and then
    // gives B, C, A.
    siblings.insert(siblings.begin() + long(index), std::move(self));
}

std::string SceneObject::Path() const {
    std::string path = "/" + name_;
    for (const SceneObject* o = parent_; o; o = o->parent_)
        path = "/" + o->name_ + path;
    return path;
}

Scene* SceneObject::GetScene() const {
    // Only roots carry scene_, so the answer is found by climbing to the top.
    const SceneObject* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->scene_;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Owner, type name and the place in the list are all settled before the world hears of the
    // component.
    c->owner_ = this;
    if (c->typeName_.empty()) c->typeName_ = world_.Registry().NameOf(*c);
    components_.push_back(std::move(component));
    world_.OnComponentAdded(c);
    return c;
}

}  // namespace engine
