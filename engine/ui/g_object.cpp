#include "engine/ui/g_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/g_component.h"
#include "engine/ui/g_root.h"
#include "engine/ui/g_tween.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

GObject::GObject() = default;

GObject::~GObject() {
    // The tween callbacks hold a plain this pointer, so they must end before the object does.
    KillTweens();
}

void GObject::SetXY(Vec2 p) {
    position_ = p;
}

void GObject::SetSize(Vec2 size) {
    // A size set through here drops stretchBase_; Resize alone leaves it in place.
    stretchBase_.reset();
    Resize(size);
}

void GObject::Resize(Vec2 size) {
    size.x = std::max(size.x, 0.f);
    size.y = std::max(size.y, 0.f);
    // An unchanged size stops here, so OnSizeChanged runs on real changes only. The hook comes
    // after size_ is stored because overrides such as the list's lay out by the new size.
    if (size == size_) return;
    const Vec2 previous = size_;
    size_ = size;
    OnSizeChanged(previous);
}

// Keeps the unscaled, unrotated box in place while the meaning of position_ changes. A 100 x 50
// element at (10, 10) without an anchor, given pivot (0.5, 0.5) as anchor, ends at position (60,
// 35) with the same top left corner.
void GObject::SetPivot(Vec2 pivot, bool asAnchor) {
    const Vec2 origin = position_ - (pivotAsAnchor_ ? pivot_ * size_ : Vec2(0.f));
    pivot_ = pivot;
    pivotAsAnchor_ = asAnchor;
    position_ = origin + (asAnchor ? pivot_ * size_ : Vec2(0.f));
}

bool GObject::VisibleInHierarchy() const {
    for (const GObject* o = this; o; o = o->parent_)
        if (!o->InternalVisible()) return false;
    return true;
}

void GObject::SetName(std::string name) {
    name_ = std::move(name);
    if (GRoot* root = Root()) root->NoteTreeChange();
}

GRoot* GObject::Root() const {
    const GObject* top = this;
    while (top->parent_)
        top = top->parent_;
    // The flag guards the cast: the top of a detached tree is an ordinary element, which gives
    // nullptr.
    return top->isRoot_ ? static_cast<GRoot*>(const_cast<GObject*>(top)) : nullptr;
}

void GObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this);
}

bool GObject::IsAncestorOf(const GObject* other) const {
    // Starts at the parent, so an element is not its own ancestor; null gives false.
    for (const GObject* o = other ? other->parent_ : nullptr; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

Affine2 GObject::LocalToParentMatrix() const {
    const Vec2 pv = pivot_ * size_;
    const Vec2 origin = position_ - (pivotAsAnchor_ ? pv : Vec2(0.f));
    // Factors act from right to left: bring the pivot to the origin, scale, rotate, put it back.
    // At position (10, 10) without an anchor, a 100 x 50 element with pivot (0.5, 0.5) and scale 2
    // has its corner (0, 0) at (-40, -15).
    Affine2 m = Affine2::Translate(-pv);
    if (scale_ != Vec2(1.f)) m = Affine2::Scale(scale_) * m;
    if (rotation_ != 0) m = Affine2::Rotate(rotation_) * m;
    return Affine2::Translate(origin + pv) * m;
}

Affine2 GObject::LocalToGlobalMatrix() const {
    Affine2 m = LocalToParentMatrix();
    // Scrolling shifts a parent's children but not the parent itself, so the offset is applied
    // before that parent's own matrix.
    for (const GComponent* p = parent_; p; p = p->parent_)
        m = p->LocalToParentMatrix() * Affine2::Translate(-p->ScrollOffset()) * m;
    return m;
}

Vec2 GObject::LocalToRoot(Vec2 p) const {
    if (isRoot_) return p;
    Affine2 m = LocalToParentMatrix();
    // Stops below the root, leaving out the root's own matrix and scroll offset, unlike
    // LocalToGlobalMatrix.
    for (const GComponent* c = parent_; c && !c->isRoot_; c = c->parent_)
        m = c->LocalToParentMatrix() * Affine2::Translate(-c->ScrollOffset()) * m;
    return m.Apply(p);
}

// Inverts the chain that LocalToRoot builds, so the two loops must stay alike.
Vec2 GObject::RootToLocal(Vec2 p) const {
    if (isRoot_) return p;
    Affine2 m = LocalToParentMatrix();
    for (const GComponent* c = parent_; c && !c->isRoot_; c = c->parent_)
        m = c->LocalToParentMatrix() * Affine2::Translate(-c->ScrollOffset()) * m;
    return m.Inverse().Apply(p);
}

Rect GObject::GlobalBounds() const {
    const Affine2 m = LocalToGlobalMatrix();
    // Once rotated, an element can have any corner outermost, so all four are compared; the result
    // is the upright box around them.
    const Vec2 corners[4] = {m.Apply({0, 0}), m.Apply({size_.x, 0}), m.Apply({0, size_.y}), m.Apply(size_)};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

EventListener* GObject::Listener(EventType type) {
    switch (type) {
        case EventType::Click:
            return &onClick_;
        case EventType::TouchBegin:
            return &onTouchBegin_;
        case EventType::TouchMove:
            return &onTouchMove_;
        case EventType::TouchEnd:
            return &onTouchEnd_;
        default:
            return nullptr;
    }
}

void GObject::FireClick() {
    EventContext context;
    context.type = EventType::Click;
    context.initiator = this;
    BubbleEvent(EventType::Click, context);
}

// Calls the listeners from this element up to the top. The path is fixed before the first call, so
// a listener that moves elements does not alter it. Returns true when a listener stopped the
// event.
bool GObject::BubbleEvent(EventType type, EventContext& context) {
    // Listeners may take elements off the tree: keep the chain alive until it has run.
    std::vector<GObject*> chain;
    std::vector<GObjectPtr> keep;
    for (GObject* o = this; o; o = o->parent_) {
        chain.push_back(o);
        if (auto shared = o->weak_from_this().lock()) keep.push_back(std::move(shared));
    }
    for (GObject* o : chain) {
        EventListener* listener = o->Listener(type);
        if (!listener) continue;
        context.sender = o;
        listener->Call(context, false);
        if (context.IsPropagationStopped()) return true;
    }
    return false;
}

Tween<Vec2> GObject::TweenMove(Vec2 to, double duration) {
    // A new move replaces a running one, since two would both write position_. Each kind of tween
    // has its own handle, so a move and a fade can run together.
    moveTween_.Kill();
    auto t = TweenTo(position_, to, duration).SetOwner(Ref<Trackable>(this)).OnUpdate([this](const Vec2& v) {
        SetXY(v);
    });
    moveTween_ = t;
    return t;
}

Tween<Vec2> GObject::TweenScale(Vec2 to, double duration) {
    scaleTween_.Kill();
    auto t = TweenTo(scale_, to, duration).SetOwner(Ref<Trackable>(this)).OnUpdate([this](const Vec2& v) {
        SetScale(v);
    });
    scaleTween_ = t;
    return t;
}

Tween<float> GObject::TweenFade(float to, double duration) {
    fadeTween_.Kill();
    auto t = TweenTo(alpha_, to, duration).SetOwner(Ref<Trackable>(this)).OnUpdate([this](const float& v) {
        SetAlpha(v);
    });
    fadeTween_ = t;
    return t;
}

Tween<float> GObject::TweenRotate(float to, double duration) {
    rotateTween_.Kill();
    auto t = TweenTo(rotation_, to, duration).SetOwner(Ref<Trackable>(this)).OnUpdate([this](const float& v) {
        SetRotation(v);
    });
    rotateTween_ = t;
    return t;
}

void GObject::KillTweens() {
    moveTween_.Kill();
    scaleTween_.Kill();
    fadeTween_.Kill();
    rotateTween_.Kill();
}

// Takes a point in the element's own coordinates. Opacity is not looked at, so an element with
// alpha 0 draws nothing but can still be touched.
GObject* GObject::HitTest(Vec2 local) {
    if (!InternalVisible() || !touchable_) return nullptr;
    return ContainsLocal(local) ? this : nullptr;
}

void GObject::Draw(DrawList& list, const DrawState& parent) const {
    if (!InternalVisible()) return;
    DrawState state;
    // Opacity multiplies down the tree: 0.5 within 0.5 draws at 0.25.
    state.alpha = parent.alpha * alpha_;
    if (state.alpha <= 0) return;
    state.toScreen = parent.toScreen * LocalToParentMatrix();
    state.grayed = parent.grayed || grayed_;
    DrawContent(list, state);
}

void GObject::DrawContent(DrawList&, const DrawState&) const {}

void GObject::Advance(double) {}

void GObject::OnSizeChanged(Vec2) {}

void GObject::SetupBase(const nlohmann::json& node, BuildContext&) {
    json::ReadString(node, "name", name_);
    Vec2 v;
    // Goes through SetSize so that OnSizeChanged runs. The pivot below is written straight to its
    // fields, because SetPivot would shift position_ to hold the box in place.
    if (json::ReadVec2(node, "size", v)) SetSize(v);
    bool anchor = pivotAsAnchor_;
    json::ReadBool(node, "pivotAsAnchor", anchor);
    Vec2 pivot = pivot_;
    json::ReadVec2(node, "pivot", pivot);
    // The position of a layout is written as the element means it: set the pivot first.
    pivot_ = pivot;
    pivotAsAnchor_ = anchor;
    if (json::ReadVec2(node, "xy", v)) position_ = v;
    if (json::ReadVec2(node, "scale", v)) scale_ = v;
    json::ReadFloat(node, "rotation", rotation_);
    json::ReadFloat(node, "alpha", alpha_);
    json::ReadBool(node, "visible", visible_);
    json::ReadBool(node, "touchable", touchable_);
    json::ReadBool(node, "grayed", grayed_);
    // An unknown relation is logged and the current one stays.
    if (const auto* rel = json::Member(node, "relations"); rel && rel->is_object()) {
        std::string h, vert;
        if (json::ReadString(*rel, "x", h)) {
            if (h == "left")
                hRelation_ = HorizontalRelation::Left;
            else if (h == "center")
                hRelation_ = HorizontalRelation::Center;
            else if (h == "right")
                hRelation_ = HorizontalRelation::Right;
            else if (h == "stretch")
                hRelation_ = HorizontalRelation::Stretch;
            else
                Log::Warning("UI layout: unknown horizontal relation \"" + h + "\" of " + name_);
        }
        if (json::ReadString(*rel, "y", vert)) {
            if (vert == "top")
                vRelation_ = VerticalRelation::Top;
            else if (vert == "middle")
                vRelation_ = VerticalRelation::Middle;
            else if (vert == "bottom")
                vRelation_ = VerticalRelation::Bottom;
            else if (vert == "stretch")
                vRelation_ = VerticalRelation::Stretch;
            else
                Log::Warning("UI layout: unknown vertical relation \"" + vert + "\" of " + name_);
        }
    }
}

void GObject::Setup(const nlohmann::json&, BuildContext&) {}

}  // namespace engine::ui
