#pragma once
// An element that holds children, controllers and transitions. Child order is drawing order
// and, reversed, hit order: the last child lies on top.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/controller.h"
#include "engine/ui/g_object.h"
#include "engine/ui/transition.h"

namespace engine::ui {

class GComponent : public GObject {
  public:
    GComponent();
    ~GComponent() override;

    // Children. Adding a child that has a parent moves it; adding one already here moves it
    // to the top (AddChild) or to the index (AddChildAt).
    GObject* AddChild(GObjectPtr child);
    GObject* AddChild(GObject* child);
    GObject* AddChildAt(GObjectPtr child, int index);
    void RemoveChild(GObject* child);
    void RemoveChildAt(int index);
    void RemoveChildren();
    int NumChildren() const { return int(children_.size()); }
    GObject* GetChildAt(int index) const;
    // The first child of this name, or nullptr.
    GObject* GetChild(std::string_view name) const;
    // Names separated by '/', descending through components.
    GObject* GetChildByPath(std::string_view path) const;
    int GetChildIndex(const GObject* child) const;
    void SetChildIndex(GObject* child, int index);
    const std::vector<GObjectPtr>& Children() const { return children_; }
    GObjectPtr SharedChild(const GObject* child) const;

    // Controllers.
    Controller* AddController(std::string name, std::vector<std::string> pageNames);
    Controller* GetController(std::string_view name) const;
    Controller* GetControllerAt(int index) const;
    int NumControllers() const { return int(controllers_.size()); }
    // Moves every child's gears of this controller to its page.
    void ApplyController(const Controller& controller);
    void ApplyAllControllers();

    // Transitions.
    Transition* AddTransition(std::string name);
    Transition* GetTransition(std::string_view name) const;
    int NumTransitions() const { return int(transitions_.size()); }

    // An opaque component takes touches on its empty area; a clipping one hides and ignores
    // whatever of its children lies outside its box.
    bool Opaque() const { return opaque_; }
    void SetOpaque(bool opaque) { opaque_ = opaque; }
    bool ClipChildren() const { return clip_; }
    void SetClipChildren(bool clip) { clip_ = clip; }
    // Children are shown moved by minus this (a scrolled list).
    Vec2 ScrollOffset() const { return scrollOffset_; }

    GObject* HitTest(Vec2 local) override;
    void Advance(double dt) override;

    void Setup(const nlohmann::json& node, BuildContext& context) override;
    // Builds the controllers, children and transitions of a component's layout.
    void ConstructFromDefinition(const nlohmann::json& definition, BuildContext& context);

  protected:
    // After the children of the layout exist: what the component's kind looks up among them.
    virtual void ConstructExtension(const nlohmann::json& definition, BuildContext& context);
    void OnSizeChanged(Vec2 previous) override;
    void DrawContent(DrawList& list, const DrawState& state) const override;
    void DrawChildren(DrawList& list, const DrawState& state) const;
    void SetScrollOffset(Vec2 offset) { scrollOffset_ = offset; }
    // A child's space to this component's space, scrolling included.
    Affine2 ChildToLocal(const GObject& child) const;

  private:
    std::vector<GObjectPtr> children_;
    // Advance walks the children as they were when it began, although a child's animation may
    // add or remove children; it copies them only when that happens (most frames change none).
    void KeepWalkedChildren();
    // Tells the root above, if any, that what paths name may have changed.
    void TellRootTreeChanged();
    std::vector<GObjectPtr> advancing_;
    bool walkCopied_ = false;
    bool inAdvance_ = false;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<Transition>> transitions_;
    bool opaque_ = false;
    bool clip_ = false;
    Vec2 scrollOffset_{0.f};
};

using GComponentPtr = std::shared_ptr<GComponent>;

}  // namespace engine::ui
