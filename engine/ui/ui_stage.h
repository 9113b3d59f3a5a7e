#pragma once
// The UI of a world as a scene component: it owns the root, the packages and the settings,
// keeps the root sized to the screen, turns the engine's pointer into touch events each frame
// and advances what animates itself. Created on first access, for the whole run.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_config.h"
#include "engine/ui/ui_package.h"

namespace engine::ui {

class UIStage : public Component {
  public:
    UIStage();
    ~UIStage() override;

    // The current world's stage.
    static UIStage* Instance();

    GRoot* Root() const { return root_.get(); }
    UIConfig& Config() { return config_; }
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

  protected:
    void Update() override;

  private:
    void Dispatch(EventType type, Vec2 screen, GObject* target, bool withCaptureList);
    void SyncScreen();

    std::shared_ptr<GRoot> root_;
    UIConfig config_;
    std::map<std::string, std::unique_ptr<UIPackage>, std::less<>> packages_;

    bool touching_ = false;
    bool clickCancelled_ = false;
    Vec2 lastPosition_{0.f};
    Ref<GObject> beginTarget_;
    std::vector<Ref<GObject>> captured_;
};

// The screen's UI as draw commands, back to front (a renderer's per-frame call).
void BuildScreenDrawList(DrawList& list);

}  // namespace engine::ui
