#pragma once
// The base of every UI element: a box in its parent's space with a pivot, scale, rotation,
// alpha, visibility and touchability; conversions between its own space, the root's space and
// the screen; touch and click events; and tweens of its own properties.
//
// Elements are shared: a parent holds its children, and code may hold an element that is off
// the screen (a hidden panel) to add it again later. Parent() and Root() are plain pointers,
// cleared when the parent goes away.
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ref.h"
#include "engine/flow/tweens.h"
#include "engine/ui/gear.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class Controller;
class GComponent;
class GRoot;
struct BuildContext;

// How a child follows its parent's size changes, per axis.
enum class HorizontalRelation { Left, Center, Right, Stretch };
enum class VerticalRelation { Top, Middle, Bottom, Stretch };

class GObject : public Trackable, public std::enable_shared_from_this<GObject> {
  public:
    GObject();
    ~GObject() override;
    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    // The package component this element was created from ("" for plain elements).
    const std::string& ResourceName() const { return resourceName_; }
    const std::string& PackageName() const { return packageName_; }

    // Geometry, in the parent's space. The position is the box's top left, or where the pivot
    // sits when the pivot is an anchor; scale and rotation turn about the pivot.
    Vec2 XY() const { return position_; }
    float X() const { return position_.x; }
    float Y() const { return position_.y; }
    void SetXY(Vec2 p);
    void SetXY(float x, float y) { SetXY(Vec2(x, y)); }
    Vec2 Size() const { return size_; }
    float Width() const { return size_.x; }
    float Height() const { return size_.y; }
    void SetSize(Vec2 size);
    void SetSize(float w, float h) { SetSize(Vec2(w, h)); }
    Vec2 Pivot() const { return pivot_; }
    bool PivotAsAnchor() const { return pivotAsAnchor_; }
    // Changing the pivot keeps the box where it is.
    void SetPivot(Vec2 pivot, bool asAnchor = false);
    void SetPivot(float x, float y, bool asAnchor = false) { SetPivot(Vec2(x, y), asAnchor); }
    Vec2 Scale() const { return scale_; }
    void SetScale(Vec2 s) { scale_ = s; }
    void SetScale(float x, float y) { scale_ = Vec2(x, y); }
    float Rotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Touchable() const { return touchable_; }
    void SetTouchable(bool t) { touchable_ = t; }
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool g) { grayed_ = g; }

    // Shown by its own flag and by its display gears.
    bool InternalVisible() const { return visible_ && gearVisible_; }
    // Shown, and so is every ancestor.
    bool VisibleInHierarchy() const;

    void SetRelations(HorizontalRelation h, VerticalRelation v) {
        hRelation_ = h;
        vRelation_ = v;
    }
    HorizontalRelation HRelation() const { return hRelation_; }
    VerticalRelation VRelation() const { return vRelation_; }

    // What an element shows as its text, icon and colour; elements without one ignore them.
    virtual std::string Text() const { return {}; }
    virtual void SetText(std::string) {}
    virtual std::string Icon() const { return {}; }
    virtual void SetIcon(std::string) {}
    virtual std::optional<Color> GetColor() const { return std::nullopt; }
    virtual void SetColor(Color) {}

    // Hierarchy.
    GComponent* Parent() const { return parent_; }
    // The UI root above this element, or nullptr while it is off the screen.
    GRoot* Root() const;
    bool OnStage() const { return Root() != nullptr; }
    void RemoveFromParent();
    bool IsAncestorOf(const GObject* other) const;

    // Coordinates. "Global" is the screen in pixels from the top left; "root" is the UI root's
    // design space.
    Affine2 LocalToParentMatrix() const;
    Affine2 LocalToGlobalMatrix() const;
    Vec2 LocalToGlobal(Vec2 p) const { return LocalToGlobalMatrix().Apply(p); }
    Vec2 GlobalToLocal(Vec2 p) const { return LocalToGlobalMatrix().Inverse().Apply(p); }
    Vec2 LocalToRoot(Vec2 p) const;
    Vec2 RootToLocal(Vec2 p) const;
    // The screen rectangle around the box (axis-aligned around a turned box).
    Rect GlobalBounds() const;

    // Events.
    EventListener& OnClick() { return onClick_; }
    EventListener& OnTouchBegin() { return onTouchBegin_; }
    EventListener& OnTouchMove() { return onTouchMove_; }
    EventListener& OnTouchEnd() { return onTouchEnd_; }
    virtual EventListener* Listener(EventType type);
    // Runs this element's click listeners and bubbles the click up, as a tap would.
    void FireClick();
    // Bubbles an event from this element to the root; returns whether a listener stopped it.
    bool BubbleEvent(EventType type, EventContext& context);
    // The element's own handling of a touch event reaching it, before its listeners run
    // (buttons' pressed look, lists' scrolling). Called by the stage.
    virtual void OnTouch(EventType, EventContext&) {}

    // Tweens of this element's properties on real time (the UI does not slow down with the
    // game), quadratic ease-out unless told otherwise. A new tween of a property replaces the
    // one running on it; tweens end with the element.
    Tween<Vec2> TweenMove(Vec2 to, double duration);
    Tween<Vec2> TweenScale(Vec2 to, double duration);
    Tween<float> TweenFade(float to, double duration);
    Tween<float> TweenRotate(float to, double duration);
    void KillTweens();

    // This element as one of the element kinds, or nullptr when it is not one. The caller
    // includes the kind's header; the base knows none of them.
    template <class T>
    T* As() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* As() const {
        return dynamic_cast<const T*>(this);
    }

    // The element under a point of this element's own space, or nullptr.
    virtual GObject* HitTest(Vec2 local);
    bool ContainsLocal(Vec2 local) const { return Rect{0, 0, size_.x, size_.y}.Contains(local); }

    // Draws this element (when shown) and what it holds.
    void Draw(DrawList& list, const DrawState& parent) const;
    // Per frame, with real seconds: movie clips, lists' scrolling and whatever animates itself.
    // A kind that overrides it calls MarkAsAdvancing() in its constructor: parents skip the
    // call for every other element.
    virtual void Advance(double dt);

    // Gears, as the layout set them up (read and applied in gear.cpp, beside the gear).
    const std::vector<Gear>& Gears() const { return gears_; }
    // For whoever rewrites a layout's values after it is built (its texts in another language).
    std::vector<Gear>& Gears() { return gears_; }
    void AddGear(Gear gear) { gears_.push_back(std::move(gear)); }
    void ApplyGears(const Controller& controller);
    void ShiftGearPositions(Vec2 delta);

    // Free for the game's own use (a list item's record, for instance).
    std::any data;

    // Layout set-up, called by the package builder: the properties every element has, those
    // of the element's kind, then the gears (whose defaults are the values set before them).
    void SetupBase(const nlohmann::json& node, BuildContext& context);
    virtual void Setup(const nlohmann::json& node, BuildContext& context);
    void SetupGears(const nlohmann::json& node, BuildContext& context);

    // What the tree walks every frame ask instead of a dynamic_cast.
    bool IsRoot() const { return isRoot_; }
    bool IsComponent() const { return isComponent_; }
    // Whether Advance does anything for this element (the base's does nothing).
    bool Advances() const { return advances_; }

  protected:
    // Set once by the constructors of the kinds they describe.
    void MarkAsRoot() { isRoot_ = true; }
    void MarkAsComponent() { isComponent_ = true; }
    void MarkAsAdvancing() { advances_ = true; }

    virtual void OnSizeChanged(Vec2 previous);
    virtual void DrawContent(DrawList& list, const DrawState& state) const;
    // A command of kind T at the end of the list, as this element emits it, to fill in place.
    template <class T>
    T& Emit(DrawList& list, const DrawState& state) const {
        return list.Add<T>(state, name_);
    }

  private:
    friend class GComponent;
    void Resize(Vec2 size);
    friend class UIPackage;

    std::string name_;
    std::string resourceName_;
    std::string packageName_;
    Vec2 position_{0.f};
    Vec2 size_{0.f};
    Vec2 pivot_{0.f};
    bool pivotAsAnchor_ = false;
    Vec2 scale_{1.f};
    float rotation_ = 0;
    float alpha_ = 1;
    bool visible_ = true;
    bool gearVisible_ = true;
    bool touchable_ = true;
    bool grayed_ = false;
    bool isRoot_ = false;
    bool isComponent_ = false;
    bool advances_ = false;
    HorizontalRelation hRelation_ = HorizontalRelation::Left;
    VerticalRelation vRelation_ = VerticalRelation::Top;
    GComponent* parent_ = nullptr;
    std::vector<Gear> gears_;
    // The size this element and its parent had when the parent began to stretch it: stretching
    // from there, not step by step, survives sizes clamped at zero on the way.
    struct StretchBase {
        Vec2 own, parent;
    };
    std::optional<StretchBase> stretchBase_;

    EventListener onClick_, onTouchBegin_, onTouchMove_, onTouchEnd_;
    TweenHandle moveTween_, scaleTween_, fadeTween_, rotateTween_;
};

using GObjectPtr = std::shared_ptr<GObject>;

}  // namespace engine::ui
