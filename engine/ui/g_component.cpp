#include "engine/ui/g_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/g_root.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_package.h"

namespace engine::ui {

GComponent::GComponent() {
    // GetChildByPath relies on the component mark before it casts a child to GComponent, and
    // Advance skips children that are not marked as advancing.
    MarkAsComponent();
    MarkAsAdvancing();
}

GComponent::~GComponent() {
    // Children are shared and may outlive this component, so their raw parent pointers must not be
    // left pointing at it.
    for (auto& child : children_)
        child->parent_ = nullptr;
}

GObject* GComponent::AddChild(GObjectPtr child) {
    return AddChildAt(std::move(child), NumChildren());
}

GObject* GComponent::AddChild(GObject* child) {
    if (!child) return nullptr;
    // The list holds shared pointers, so a raw pointer is accepted only if some shared pointer
    // already owns the object; making a second owner here would delete it twice.
    GObjectPtr shared = child->weak_from_this().lock();
    if (!shared) {
        Log::Error("UI: " + child->Name() + " is not held by a shared pointer and cannot be added");
        return nullptr;
    }
    return AddChild(std::move(shared));
}

GObject* GComponent::AddChildAt(GObjectPtr child, int index) {
    if (!child || child.get() == this) return nullptr;
    // Adding an ancestor would close a loop in the tree, and its parts would then own each other.
    if (child->IsAncestorOf(this)) {
        Log::Error("UI: " + child->Name() + " cannot be added inside itself");
        return nullptr;
    }
    if (child->parent_ == this) {
        SetChildIndex(child.get(), std::min(index, NumChildren() - 1));
        return child.get();
    }
    // The shared pointer in the parameter keeps the child alive between leaving the old parent and
    // entering this one.
    if (child->parent_) child->parent_->RemoveChild(child.get());
    index = std::clamp(index, 0, NumChildren());
    KeepWalkedChildren();
    child->parent_ = this;
    GObject* raw = child.get();
    children_.insert(children_.begin() + index, std::move(child));
    TellRootTreeChanged();
    return raw;
}

void GComponent::RemoveChild(GObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const GObjectPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    GObjectPtr keep = *it;  // the child may be released below; finish with it first
    KeepWalkedChildren();
    children_.erase(it);
    keep->parent_ = nullptr;
    TellRootTreeChanged();
}

void GComponent::RemoveChildAt(int index) {
    if (index >= 0 && index < NumChildren()) RemoveChild(children_[size_t(index)].get());
}

void GComponent::RemoveChildren() {
    KeepWalkedChildren();
    // The list is emptied before any child is released, and the local copy holds the children
    // until their parent pointers are cleared.
    auto children = std::move(children_);
    children_.clear();
    for (auto& c : children)
        c->parent_ = nullptr;
    if (!children.empty()) TellRootTreeChanged();
}

GObject* GComponent::GetChildAt(int index) const {
    return index >= 0 && index < NumChildren() ? children_[size_t(index)].get() : nullptr;
}

GObject* GComponent::GetChild(std::string_view name) const {
    for (const auto& c : children_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

// For "a/b" the first round finds "a" here and the second finds "b" inside it. Parts before the
// last must be components, while the last may be any element. An empty path gives nullptr.
GObject* GComponent::GetChildByPath(std::string_view path) const {
    const GComponent* current = this;
    GObject* found = nullptr;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!current) return nullptr;
        found = current->GetChild(part);
        if (!found) return nullptr;
        current = found->IsComponent() ? static_cast<const GComponent*>(found) : nullptr;
    }
    return found;
}

int GComponent::GetChildIndex(const GObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return int(i);
    return -1;
}

void GComponent::SetChildIndex(GObject* child, int index) {
    const int from = GetChildIndex(child);
    if (from < 0) return;
    // The index counts places after the child has been taken out: moving A to 2 in A, B, C, D
    // gives B, C, A, D. The highest allowed value is then the end of the shortened list.
    index = std::clamp(index, 0, NumChildren() - 1);
    GObjectPtr keep = children_[size_t(from)];
    KeepWalkedChildren();
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(keep));
    TellRootTreeChanged();
}

GObjectPtr GComponent::SharedChild(const GObject* child) const {
    for (const auto& c : children_)
        if (c.get() == child) return c;
    return nullptr;
}

Controller* GComponent::AddController(std::string name, std::vector<std::string> pageNames) {
    // Each controller is allocated separately, so pointers to it stay valid when the vector grows.
    // Names are not checked for duplicates; GetController finds the first.
    controllers_.push_back(std::make_unique<Controller>(*this, std::move(name), std::move(pageNames)));
    return controllers_.back().get();
}

Controller* GComponent::GetController(std::string_view name) const {
    for (const auto& c : controllers_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

Controller* GComponent::GetControllerAt(int index) const {
    return index >= 0 && index < NumControllers() ? controllers_[size_t(index)].get() : nullptr;
}

void GComponent::ApplyController(const Controller& controller) {
    // The copy keeps the loop valid and the children alive if applying a gear changes the child
    // list.
    const auto children = children_;
    for (const auto& child : children)
        child->ApplyGears(controller);
}

void GComponent::ApplyAllControllers() {
    for (const auto& c : controllers_)
        ApplyController(*c);
}

Transition* GComponent::AddTransition(std::string name) {
    transitions_.push_back(std::make_unique<Transition>(*this, std::move(name)));
    return transitions_.back().get();
}

Transition* GComponent::GetTransition(std::string_view name) const {
    for (const auto& t : transitions_)
        if (t->Name() == name) return t.get();
    return nullptr;
}

Affine2 GComponent::ChildToLocal(const GObject& child) const {
    // The child's own matrix applies first, then the scroll: a child at y 300 with a scroll offset
    // of 100 appears at y 200.
    return Affine2::Translate(-scrollOffset_) * child.LocalToParentMatrix();
}

GObject* GComponent::HitTest(Vec2 local) {
    if (!InternalVisible() || !Touchable()) return nullptr;
    const bool inside = ContainsLocal(local);
    if (clip_ && !inside) return nullptr;
    // The topmost child is asked first, and the component offers itself only when no child takes
    // the point. Without clipping, children outside the box can still be hit.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const Affine2 m = ChildToLocal(**it);
        // A child flattened to nothing, such as one scaled to zero, has no inverse to map the
        // point with.
        if (m.IsSingular()) continue;
        if (GObject* hit = (*it)->HitTest(m.Inverse().Apply(local))) return hit;
    }
    return opaque_ && inside ? this : nullptr;
}

void GComponent::Advance(double dt) {
    if (inAdvance_) {  // re-entered from a child's callback: its own copy, as it may be rare
        // The outer walk is still using advancing_, so this inner walk must not overwrite it.
        const auto children = children_;
        for (const auto& child : children)
            if (child->Advances() && child->InternalVisible()) child->Advance(dt);
        return;
    }
    inAdvance_ = true;
    // The children as they were when the walk began: the live list until a child's animation
    // changes it, then the copy KeepWalkedChildren took just before the change.
    for (size_t i = 0;; ++i) {
        // The list is chosen again at each step because the last child may have caused the copy.
        // With A, B, C, if A removes itself, index 1 of the copy is still B; in the live list it
        // would be C. Removed children still get this step, and added ones wait for the next walk.
        const std::vector<GObjectPtr>& walked = walkCopied_ ? advancing_ : children_;
        if (i >= walked.size()) break;
        GObject* child = walked[i].get();
        if (child->Advances() && child->InternalVisible()) child->Advance(dt);
    }
    // Children taken off during the walk must not be kept alive by the copy.
    advancing_.clear();
    walkCopied_ = false;
    inAdvance_ = false;
}

void GComponent::TellRootTreeChanged() {
    if (GRoot* root = Root()) root->NoteTreeChange();
}

// Must run before the child list changes, since it saves the list as it was when the walk began.
// Later changes in the same walk find the copy made and leave it alone; outside a walk nothing is
// copied.
void GComponent::KeepWalkedChildren() {
    if (!inAdvance_ || walkCopied_) return;
    advancing_ = children_;
    walkCopied_ = true;
}

void GComponent::OnSizeChanged(Vec2 previous) {
    // When the width grows from 100 to 140, a centred child moves by 20 and a right-aligned one by
    // 40; left-aligned children stay.
    const Vec2 delta = Size() - previous;
    for (const auto& child : children_) {
        Vec2 move(0.f);
        switch (child->HRelation()) {
            case HorizontalRelation::Center:
                move.x = delta.x / 2;
                break;
            case HorizontalRelation::Right:
                move.x = delta.x;
                break;
            default:
                break;
        }
        switch (child->VRelation()) {
            case VerticalRelation::Middle:
                move.y = delta.y / 2;
                break;
            case VerticalRelation::Bottom:
                move.y = delta.y;
                break;
            default:
                break;
        }
        if (move != Vec2(0.f)) {
            child->SetXY(child->XY() + move);
            child->ShiftGearPositions(move);
        }
        const bool stretchX = child->HRelation() == HorizontalRelation::Stretch;
        const bool stretchY = child->VRelation() == VerticalRelation::Stretch;
        if (!stretchX && !stretchY) continue;
        // The first stretch records the child's size and the parent's size before the change.
        // Later sizes are worked out from that pair, not from the last result, so errors do not
        // add up: a child of 80 in a parent of 100 becomes 120 at 140 and 80 again at 100.
        if (!child->stretchBase_) child->stretchBase_ = GObject::StretchBase{child->Size(), previous};
        const auto& base = *child->stretchBase_;
        Vec2 size = child->Size();
        if (stretchX) size.x = base.own.x + Size().x - base.parent.x;
        if (stretchY) size.y = base.own.y + Size().y - base.parent.y;
        child->Resize(size);
    }
}

void GComponent::DrawContent(DrawList& list, const DrawState& state) const {
    if (clip_) Emit<ClipPushCmd>(list, state).rect = Rect{0, 0, Width(), Height()};
    DrawChildren(list, state);
    if (clip_) Emit<ClipPopCmd>(list, state);
}

void GComponent::DrawChildren(DrawList& list, const DrawState& state) const {
    DrawState inner = state;
    inner.toScreen = state.toScreen * Affine2::Translate(-scrollOffset_);
    for (const auto& child : children_)
        child->Draw(list, inner);
}

void GComponent::Setup(const nlohmann::json& node, BuildContext&) {
    // An instance may start its controllers on other pages than its layout does.
    if (const auto* select = json::Member(node, "select"); select && select->is_object()) {
        // A page may be given by index or by name; values of other types are ignored.
        for (const auto& [name, page] : select->items()) {
            Controller* c = GetController(name);
            if (!c) {
                Log::Warning("UI layout: " + Name() + " has no controller \"" + name + "\" to select");
                continue;
            }
            if (page.is_number_integer())
                c->SetSelectedIndex(page.get<int>());
            else if (page.is_string())
                c->SetSelectedPage(page.get<std::string>());
        }
    }
}

void GComponent::ConstructFromDefinition(const nlohmann::json& def, BuildContext& context) {
    Vec2 size;
    if (json::ReadVec2(def, "size", size)) SetSize(size);
    json::ReadBool(def, "opaque", opaque_);
    std::string overflow;
    if (json::ReadString(def, "overflow", overflow)) clip_ = overflow == "hidden";

    if (const auto* list = json::Member(def, "controllers"); list && !list->is_array())
        json::Mistyped("controllers", *list);
    if (const auto* list = json::Member(def, "controllers"); list && list->is_array())
        for (const auto& c : *list)
            Controller::Read(*this, c);

    BuildContext inner{context.package, this, context.depth + 1, context.budget};
    if (const auto* list = json::Member(def, "children"); list && !list->is_array())
        json::Mistyped("children", *list);
    if (const auto* list = json::Member(def, "children"); list && list->is_array()) {
        for (const auto& node : *list)
            if (GObjectPtr child = context.package ? context.package->BuildNode(node, inner) : nullptr)
                AddChild(std::move(child));
    }

    if (const auto* list = json::Member(def, "transitions"); list && !list->is_array())
        json::Mistyped("transitions", *list);
    if (const auto* list = json::Member(def, "transitions"); list && list->is_array())
        for (const auto& t : *list)
            Transition::Read(*this, t);

    ConstructExtension(def, context);
    ApplyAllControllers();
    for (const auto& t : transitions_)
        if (t->autoPlay) t->Play({}, t->autoPlayTimes);
}

void GComponent::ConstructExtension(const nlohmann::json&, BuildContext&) {}

}  // namespace engine::ui
