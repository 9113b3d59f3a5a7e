#pragma once
// The base of the full-screen screens ("panels"): a root component from the UI package, shown
// by adding it on top of the UI root and hidden by taking it off. A hidden panel still handles
// its events, so it is current whenever it is shown again.
//
// A derived panel that overrides only one Show keeps the other with `using UIPanel::Show;`.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/flow/event_args.h"
#include "engine/ui/g_component.h"

namespace game {

class UIPanel {
  public:
    virtual ~UIPanel() = default;
    UIPanel(const UIPanel&) = delete;
    UIPanel& operator=(const UIPanel&) = delete;

    // The panel's root component, sized to the full screen.
    std::shared_ptr<engine::ui::GComponent> UIObject;

    virtual void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent);
    virtual void Show();
    // The same as Show(); the arguments are for panels that read them.
    virtual void Show(const engine::EventArgs& args);
    virtual void Hide();
    virtual void OnDispose();
    // The event numbers this panel handles, in the order the manager subscribes them.
    virtual std::vector<int32_t> EventList();
    virtual void HandleEvent(int32_t key, const engine::EventArgs& args);

    // Its root component is on the UI root.
    bool IsShown() const;

  protected:
    UIPanel() = default;
};

}  // namespace game
