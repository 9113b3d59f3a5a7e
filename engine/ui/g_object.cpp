#include "engine/ui/g_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/g_component.h"
#include "engine/ui/g_root.h"
#include "engine/ui/g_tween.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_package.h"

namespace engine::ui {

GObject::GObject() = default;

GObject::~GObject() {
    KillTweens();
}

void GObject::SetXY(Vec2 p) {
    position_ = p;
}

void GObject::SetSize(Vec2 size) {
    stretchBase_.reset();
    Resize(size);
}

void GObject::Resize(Vec2 size) {
    size.x = std::max(size.x, 0.f);
    size.y = std::max(size.y, 0.f);
    if (size == size_) return;
    const Vec2 previous = size_;
    size_ = size;
    OnSizeChanged(previous);
}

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

GRoot* GObject::Root() const {
    const GObject* top = this;
    while (top->parent_)
        top = top->parent_;
    return dynamic_cast<GRoot*>(const_cast<GObject*>(top));
}

void GObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this);
}

bool GObject::IsAncestorOf(const GObject* other) const {
    for (const GObject* o = other ? other->parent_ : nullptr; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

Affine2 GObject::LocalToParentMatrix() const {
    const Vec2 pv = pivot_ * size_;
    const Vec2 origin = position_ - (pivotAsAnchor_ ? pv : Vec2(0.f));
    Affine2 m = Affine2::Translate(-pv);
    if (scale_ != Vec2(1.f)) m = Affine2::Scale(scale_) * m;
    if (rotation_ != 0) m = Affine2::Rotate(rotation_) * m;
    return Affine2::Translate(origin + pv) * m;
}

Affine2 GObject::LocalToGlobalMatrix() const {
    Affine2 m = LocalToParentMatrix();
    for (const GComponent* p = parent_; p; p = p->parent_)
        m = p->LocalToParentMatrix() * Affine2::Translate(-p->ScrollOffset()) * m;
    return m;
}

Vec2 GObject::LocalToRoot(Vec2 p) const {
    if (dynamic_cast<const GRoot*>(this)) return p;
    Affine2 m = LocalToParentMatrix();
    for (const GComponent* c = parent_; c && !dynamic_cast<const GRoot*>(c); c = c->parent_)
        m = c->LocalToParentMatrix() * Affine2::Translate(-c->ScrollOffset()) * m;
    return m.Apply(p);
}

Vec2 GObject::RootToLocal(Vec2 p) const {
    if (dynamic_cast<const GRoot*>(this)) return p;
    Affine2 m = LocalToParentMatrix();
    for (const GComponent* c = parent_; c && !dynamic_cast<const GRoot*>(c); c = c->parent_)
        m = c->LocalToParentMatrix() * Affine2::Translate(-c->ScrollOffset()) * m;
    return m.Inverse().Apply(p);
}

Rect GObject::GlobalBounds() const {
    const Affine2 m = LocalToGlobalMatrix();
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

GObject* GObject::HitTest(Vec2 local) {
    if (!InternalVisible() || !touchable_) return nullptr;
    return ContainsLocal(local) ? this : nullptr;
}

void GObject::Draw(DrawList& list, const DrawState& parent) const {
    if (!InternalVisible()) return;
    DrawState state;
    state.alpha = parent.alpha * alpha_;
    if (state.alpha <= 0) return;
    state.toScreen = parent.toScreen * LocalToParentMatrix();
    state.grayed = parent.grayed || grayed_;
    DrawContent(list, state);
}

void GObject::DrawContent(DrawList&, const DrawState&) const {}

void GObject::Advance(double) {}

void GObject::OnSizeChanged(Vec2) {}

DrawCommand GObject::MakeCommand(const DrawState& state, DrawPayload payload) const {
    return DrawCommand{state.toScreen, state.alpha, state.grayed, name_, std::move(payload)};
}

namespace {

nlohmann::json LookOf(const GObject& o) {
    return {{"alpha", o.Alpha()},
            {"rotation", o.Rotation()},
            {"grayed", o.Grayed()},
            {"touchable", o.Touchable()}};
}

// "3" is page 3; any other key names a page of the controller.
int PageOfKey(const std::string& key, const Controller* controller) {
    if (!key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::stoi(key);
    return controller ? controller->PageIndex(key) : -1;
}

}  // namespace

void GObject::SetupBase(const nlohmann::json& node, BuildContext&) {
    json::ReadString(node, "name", name_);
    Vec2 v;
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

void GObject::SetupGears(const nlohmann::json& node, BuildContext& context) {
    const auto* list = json::Member(node, "gears");
    if (!list) return;
    if (!list->is_array()) {
        Log::Warning("UI layout: \"gears\" of " + name_ + " is not a list");
        return;
    }
    for (const auto& g : *list) {
        Gear gear;
        std::string type;
        json::ReadString(g, "type", type);
        json::ReadString(g, "controller", gear.controller);
        const Controller* controller =
            context.owner ? context.owner->GetController(gear.controller) : nullptr;
        if (!controller) {
            Log::Warning("UI layout: " + name_ + " has a gear of the unknown controller \"" +
                         gear.controller + "\"");
            continue;
        }
        static const std::pair<const char*, GearType> types[] = {
            {"display", GearType::Display}, {"xy", GearType::XY},       {"size", GearType::Size},
            {"look", GearType::Look},       {"color", GearType::Color}, {"text", GearType::Text},
            {"icon", GearType::Icon}};
        bool known = false;
        for (const auto& [n, t] : types)
            if (type == n) {
                gear.type = t;
                known = true;
            }
        if (!known) {
            Log::Warning("UI layout: " + name_ + " has a gear of the unknown type \"" + type + "\"");
            continue;
        }
        if (gear.type == GearType::Display) {
            if (const auto* pages = json::Member(g, "pages"); pages && pages->is_array()) {
                for (const auto& p : *pages) {
                    if (p.is_number_integer())
                        gear.pages.push_back(p.get<int>());
                    else if (p.is_string())
                        gear.pages.push_back(PageOfKey(p.get<std::string>(), controller));
                }
            }
        } else {
            if (const auto* values = json::Member(g, "values"); values && values->is_object()) {
                for (const auto& [key, value] : values->items()) {
                    const int page = PageOfKey(key, controller);
                    if (page < 0) {
                        Log::Warning("UI layout: " + name_ + " names the unknown page \"" + key + "\"");
                        continue;
                    }
                    gear.values[page] = value;
                }
            }
            switch (gear.type) {
                case GearType::XY:
                    gear.defaultValue = {position_.x, position_.y};
                    break;
                case GearType::Size:
                    gear.defaultValue = {size_.x, size_.y};
                    break;
                case GearType::Look:
                    gear.defaultValue = LookOf(*this);
                    break;
                case GearType::Color:
                    gear.defaultValue = GetColor() ? ColorToString(*GetColor()) : "#FFFFFF";
                    break;
                case GearType::Text:
                    gear.defaultValue = Text();
                    break;
                case GearType::Icon:
                    gear.defaultValue = Icon();
                    break;
                case GearType::Display:
                    break;
            }
        }
        gears_.push_back(std::move(gear));
    }
}

void GObject::ApplyGears(const Controller& controller) {
    bool displayChanged = false;
    for (const Gear& gear : gears_) {
        if (gear.controller != controller.Name()) continue;
        if (gear.type == GearType::Display) {
            displayChanged = true;
            continue;
        }
        auto it = gear.values.find(controller.SelectedIndex());
        const nlohmann::json& value = it != gear.values.end() ? it->second : gear.defaultValue;
        Vec2 v;
        Color c;
        switch (gear.type) {
            case GearType::XY:
                if (json::ToVec2(value, v)) SetXY(v);
                break;
            case GearType::Size:
                if (json::ToVec2(value, v)) SetSize(v);
                break;
            case GearType::Look: {
                nlohmann::json look = gear.defaultValue;
                if (value.is_object()) look.update(value);
                json::ReadFloat(look, "alpha", alpha_);
                json::ReadFloat(look, "rotation", rotation_);
                json::ReadBool(look, "grayed", grayed_);
                json::ReadBool(look, "touchable", touchable_);
                break;
            }
            case GearType::Color:
                if (json::ToColor(value, c)) SetColor(c);
                break;
            case GearType::Text:
                if (value.is_string()) SetText(value.get<std::string>());
                break;
            case GearType::Icon:
                if (value.is_string()) SetIcon(value.get<std::string>());
                break;
            case GearType::Display:
                break;
        }
    }
    if (!displayChanged) return;
    // Every display gear must agree, whichever controller it follows.
    bool shown = true;
    for (const Gear& gear : gears_) {
        if (gear.type != GearType::Display) continue;
        const Controller* c = parent_ ? parent_->GetController(gear.controller) : nullptr;
        if (!c) continue;
        if (std::find(gear.pages.begin(), gear.pages.end(), c->SelectedIndex()) == gear.pages.end())
            shown = false;
    }
    gearVisible_ = shown;
}

void GObject::ShiftGearPositions(Vec2 delta) {
    for (Gear& gear : gears_) {
        if (gear.type != GearType::XY) continue;
        Vec2 v;
        if (json::ToVec2(gear.defaultValue, v)) gear.defaultValue = {v.x + delta.x, v.y + delta.y};
        for (auto& [page, value] : gear.values)
            if (json::ToVec2(value, v)) value = {v.x + delta.x, v.y + delta.y};
    }
}

}  // namespace engine::ui
