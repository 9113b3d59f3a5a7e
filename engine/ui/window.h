#pragma once
// A popup window: one content component, built by OnInit the first time the window is shown.
// Showing adds the window on top of the UI root and runs the show animation; hiding runs the
// hide animation, which ends by removing the window at once. A modal window keeps everything
// below it from taking input while it is shown.
//
// A window is named after its content component ("TipBox") so that it can be found before
// its content exists; derived windows set the name in their constructor.
#include <memory>

#include "engine/ui/g_component.h"

namespace engine::ui {

class Window : public GComponent {
  public:
    Window();
    ~Window() override;

    GComponent* ContentPane() const { return content_.get(); }
    // The window takes the content's size; later size changes of the window carry over to it.
    void SetContentPane(GComponentPtr content);

    void Show();
    void Hide();
    void HideImmediately();
    // On the root (also while its hide animation runs).
    bool IsShowing() const;
    // Its hide animation is running.
    bool IsHiding() const { return hiding_; }
    bool Modal() const { return modal_; }
    void SetModal(bool modal) { modal_ = modal; }
    // In the middle of the root's fit rectangle, and kept there when the screen changes.
    void Center();
    // The root's fit rectangle (GRoot::FitRect), followed when the screen changes.
    void MakeFullScreen();

    bool Inited() const { return inited_; }
    // Builds the content now, if it has not been built.
    void Init();
    // For show animations: the window is fully shown.
    void NotifyShown() { OnShown(); }

  protected:
    virtual void OnInit() {}
    virtual void OnShown() {}
    virtual void DoShowAnimation() { OnShown(); }
    virtual void DoHideAnimation() { HideImmediately(); }
    void OnSizeChanged(Vec2 previous) override;

  private:
    friend class GRoot;
    GComponentPtr content_;
    bool inited_ = false;
    bool hiding_ = false;
    bool modal_ = false;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace engine::ui
