#include "engine/ui/g_root.h"

#include <algorithm>

#include "engine/ui/g_button.h"
#include "engine/ui/window.h"

namespace engine::ui {

GRoot::GRoot() {
    MarkAsRoot();
    // No design resolution is set yet, so the factor is 1 and the root starts at 1080 by 1920.
    Relayout();
}

void GRoot::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
    designWidth_ = designWidth;
    designHeight_ = designHeight;
    matchMode_ = mode;
    Relayout();
}

void GRoot::SetScreenSize(Vec2 pixels) {
    // An unchanged size must not count as a tree change, or answers kept by TreeVersion would be
    // dropped for nothing.
    if (pixels == screen_) return;
    screen_ = pixels;
    Relayout();
}

void GRoot::SetSafeInsets(SafeInsets insets) {
    const auto clean = [](float v) { return v > 0 ? v : 0.f; };  // NaN and negatives: none
    insets = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
    if (insets == insets_) return;
    insets_ = insets;
    Relayout();
}

void GRoot::Relayout() {
    // The safe part of the screen; insets that leave nothing of it are ignored.
    Vec2 origin(insets_.left, insets_.top);
    Vec2 area = screen_ - Vec2(insets_.left + insets_.right, insets_.top + insets_.bottom);
    if (area.x < 1 || area.y < 1) {
        origin = Vec2(0);
        area = screen_;
    }
    float factor = 1;
    if (designWidth_ > 0 && designHeight_ > 0 && area.x > 0 && area.y > 0) {
        const float w = float(designWidth_), h = float(designHeight_);
        const float sx = area.x / w, sy = area.y / h;
        switch (matchMode_) {
            case ScreenMatchMode::MatchWidthOrHeight:
                factor = std::min(sx, sy);
                break;
            case ScreenMatchMode::MatchWidth:
                factor = sx;
                break;
            case ScreenMatchMode::MatchHeight:
                factor = sy;
                break;
        }
        factor = std::min(factor, kMaxContentScale);
    }
    SetXY(origin);
    SetScale(factor, factor);
    SetSize(area / factor);
    std::erase_if(fitted_, [](const Fitted& f) { return f.element.Expired(); });
    for (Fitted& f : fitted_)
        Place(f);
    NoteTreeChange();
}

Rect GRoot::FitRect() const {
    const Vec2 size = Size();
    const float width = designWidth_ > 0 ? std::min(size.x, float(designWidth_)) : size.x;
    return Rect{(size.x - width) * 0.5f, 0.f, width, size.y};
}

void GRoot::FitToScreen(GObject* element, Fit how) {
    if (!element) return;
    // A full-screen element asked to centre itself is centred already, and keeps following the
    // screen's size.
    for (const Fitted& f : fitted_)
        if (f.element.Get() == element && f.how == Fit::Fill) how = Fit::Fill;
    std::erase_if(fitted_,
                  [element](const Fitted& f) { return f.element.Expired() || f.element.Get() == element; });
    Fitted fitted{Ref<GObject>(element), how, {}};
    if (how == Fit::Fill)
        if (auto* component = element->As<GComponent>()) {
            // A window's backdrops are those of its content.
            GComponent* layout = component;
            if (auto* window = element->As<Window>(); window && window->ContentPane())
                layout = window->ContentPane();
            for (const GObjectPtr& child : layout->Children())
                if (child->HRelation() == HorizontalRelation::Stretch && child->X() <= 0.5f &&
                    child->X() + child->Width() >= layout->Width() - 0.5f)
                    fitted.backdrops.emplace_back(child.get());
        }
    fitted_.push_back(std::move(fitted));
    Place(fitted_.back());
}

void GRoot::Place(Fitted& fitted) const {
    GObject& element = *fitted.element.Get();
    const Rect fit = FitRect();
    if (fitted.how == Fit::Fill) element.SetSize(fit.width, fit.height);
    const Vec2 topLeft = fitted.how == Fit::Fill
                             ? Vec2(fit.x, fit.y)
                             : Vec2(fit.x, fit.y) + (Vec2(fit.width, fit.height) - element.Size()) * 0.5f;
    element.SetXY(topLeft + (element.PivotAsAnchor() ? element.Pivot() * element.Size() : Vec2(0.f)));
    // Reach from the root's left edge to its right one; a relation that stretches them later
    // starts again from here.
    for (const Ref<GObject>& ref : fitted.backdrops)
        if (GObject* backdrop = ref.Get()) {
            backdrop->SetXY(-fit.x + (backdrop->PivotAsAnchor() ? backdrop->Pivot().x * Width() : 0.f),
                            backdrop->Y());
            backdrop->SetSize(Width(), backdrop->Height());
        }
}

void GRoot::ShowWindow(Window* window) {
    if (!window) return;
    window->Init();
    // Read before AddChild changes the parent. A window still hiding counts as not shown, so
    // showing it again plays its show animation.
    const bool wasShown = window->Parent() == this && !window->hiding_;
    if (!AddChild(window)) return;
    if (wasShown) return;
    window->hiding_ = false;
    window->DoShowAnimation();
}

void GRoot::HideWindow(Window* window) {
    if (!window || window->Parent() != this || window->hiding_) return;
    // Set before the animation starts, so a repeated call returns early. The window is still a
    // child at this point.
    window->hiding_ = true;
    window->DoHideAnimation();
}

void GRoot::HideWindowImmediately(Window* window) {
    if (!window) return;
    window->hiding_ = false;
    if (window->Parent() == this) RemoveChild(window);
}

Window* GRoot::TopModalWindow() const {
    const auto& children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* w = dynamic_cast<Window*>(it->get()); w && w->Modal() && w->InternalVisible()) return w;
    return nullptr;
}

std::vector<Window*> GRoot::Windows() const {
    std::vector<Window*> out;
    for (const auto& ref : windows_)
        if (Window* w = ref.Get()) out.push_back(w);
    return out;
}

void GRoot::TrackWindow(Window* window) {
    // Dropping dead entries on each addition keeps the list from growing with windows long gone.
    std::erase_if(windows_, [](const Ref<Window>& r) { return r.Expired(); });
    windows_.emplace_back(window);
}

GObject* GRoot::HitTestScreen(Vec2 screen) {
    const Vec2 local = GlobalToLocal(screen);
    const auto& children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Affine2 m = ChildToLocal(**it);
        // A child scaled to zero has no inverse to map the point through, and no area to hit.
        if (m.IsSingular()) continue;
        if (GObject* hit = (*it)->HitTest(m.Inverse().Apply(local))) return hit;
        // Nothing below a modal window takes input.
        if (auto* w = dynamic_cast<Window*>(it->get()); w && w->Modal() && w->InternalVisible()) return this;
    }
    return this;
}

bool GRoot::IsReachable(const GObject* element) {
    if (!element || element->Root() != this || !element->VisibleInHierarchy()) return false;
    GObject* hit = HitTestScreen(element->LocalToGlobal(element->Size() * 0.5f));
    if (hit == element || element->IsAncestorOf(hit)) return true;
    // A label inside a button counts as reachable when the button takes the touch for it.
    return dynamic_cast<GButton*>(hit) && hit->IsAncestorOf(element);
}

void GRoot::DrawContent(DrawList& list, const DrawState& state) const {
    const Window* modal = TopModalWindow();
    for (const auto& child : Children()) {
        if (child.get() == modal) {
            ShapeCmd& dim = list.Add<ShapeCmd>(state, "ModalLayer");
            const float f = ContentScaleFactor();
            dim.rect = Rect{-insets_.left / f, -insets_.top / f, screen_.x / f, screen_.y / f};
            dim.fill = modalLayerColor;
        }
        child->Draw(list, state);
    }
}

void GRoot::BuildDrawList(DrawList& list) const {
    Draw(list, DrawState{});
}

}  // namespace engine::ui
