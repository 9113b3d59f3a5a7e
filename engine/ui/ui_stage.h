#pragma once
// The UI of a world, as a world service (`world.Service<ui::UIStage>()`): it owns the root, the
// packages, the settings and the text measurer; at the input step of every frame it sizes the
// root to the screen, turns the engine's pointer into touch events and advances what animates
// itself.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/ui/g_root.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_config.h"
#include "engine/ui/ui_package.h"

namespace engine::ui {

class UIStage final : public WorldService {
  public:
    explicit UIStage(World& world);
    ~UIStage() override;

    GRoot* Root() const { return root_.get(); }
    UIConfig& Config() { return config_; }
    // Headless until the renderer installs one that measures with the real font.
    const TextMeasurer& Measurer() const {
        if (measurer_) return *measurer_;
        return headless_;
    }
    void SetMeasurer(std::shared_ptr<TextMeasurer> measurer) { measurer_ = std::move(measurer); }
    // The root takes the screen's size; done every frame, and by hand after a resize in tests.
    void SyncScreen();
    // What of the screen the UI keeps clear of (a notch, rounded corners), in screen pixels, as
    // the host reports it.
    void SetSafeInsets(SafeInsets insets) { root_->SetSafeInsets(insets); }
    // True the first time this world hears of `what`: a problem drawn every frame is logged once.
    bool FirstMention(const std::string& what) { return mentioned_.insert(what).second; }
    std::map<std::string, std::unique_ptr<UIPackage>, std::less<>>& Packages() { return packages_; }

    // A touch at a screen point (pixels, origin top left). Update feeds these from the engine's
    // pointer; tests may call them directly.
    void TouchBegin(Vec2 screen);
    void TouchMove(Vec2 screen);
    void TouchEnd(Vec2 screen);
    bool TouchActive() const { return touching_; }
    Vec2 TouchPosition() const { return lastPosition_; }
    // The touch in progress will not end in a click (a list began to scroll).
    void CancelClick() { clickCancelled_ = true; }

  private:
    void Update();
    void Dispatch(EventType type, Vec2 screen, GObject* target, bool withCaptureList);

    World& world_;
    std::shared_ptr<GRoot> root_;
    UIConfig config_;
    HeadlessTextMeasurer headless_;
    std::shared_ptr<TextMeasurer> measurer_;
    std::set<std::string, std::less<>> mentioned_;
    std::map<std::string, std::unique_ptr<UIPackage>, std::less<>> packages_;

    bool touching_ = false;
    bool clickCancelled_ = false;
    Vec2 lastPosition_{0.f};
    Ref<GObject> beginTarget_;
    std::vector<Ref<GObject>> captured_;
    // What a dispatch works with, kept from one to the next so that a finger's moves allocate
    // nothing; one set per dispatch running, as a listener may start a touch of its own.
    struct DispatchScratch {
        std::vector<GObject*> chain;
        std::vector<GObjectPtr> keep;  // listeners may take elements off the tree
        std::vector<GObject*> called;
        std::vector<Ref<GObject>> captured;
    };
    std::vector<std::unique_ptr<DispatchScratch>> scratch_;
    size_t dispatching_ = 0;
    ScopedFrameHook hook_;
};

// The screen's UI as draw commands, back to front (a renderer's per-frame call).
void BuildScreenDrawList(const UIStage& stage, DrawList& list);

}  // namespace engine::ui
