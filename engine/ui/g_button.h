#pragma once
// A label that takes touches as one piece and is clicked by a tap that starts and ends on it.
// While a finger holds it down it shows its pressed look: its controller "button" (if the
// layout has one) goes to page 1, and its content sinks by `sink` pixels.
#include "engine/ui/g_label.h"

namespace engine::ui {

class GButton : public GLabel {
  public:
    GButton();

    bool Down() const { return down_; }
    float sink = 0;

    GObject* HitTest(Vec2 local) override;
    void OnTouch(EventType type, EventContext& context) override;
    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void ConstructExtension(const nlohmann::json& definition, BuildContext& context) override;
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    void SetDown(bool down);
    bool down_ = false;
    bool pressedByTouch_ = false;
};

}  // namespace engine::ui
