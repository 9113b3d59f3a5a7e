/*
 * Turns touch events into a pressed look and makes the whole button a single touch target. OnTouch
 * tracks the finger and passes the result to SetDown, which switches the "button" controller's
 * page; DrawContent reads the same state to shift the content.
 */
#include "engine/ui/g_button.h"

#include "engine/ui/json_read.h"

namespace engine::ui {

GButton::GButton() {
    SetOpaque(true);
}

GObject* GButton::HitTest(Vec2 local) {
    // A button takes touches as one piece: nothing inside it is a target of its own.
    if (!InternalVisible() || !Touchable()) return nullptr;
    // Returns the button itself without asking its children, unlike the component's own hit test.
    return ContainsLocal(local) ? this : nullptr;
}

void GButton::OnTouch(EventType type, EventContext& context) {
    switch (type) {
        case EventType::TouchBegin:
            // Keep hearing this touch when the finger slides off, to lift the pressed look.
            context.CaptureTouch();
            pressedByTouch_ = true;
            SetDown(true);
            break;
        case EventType::TouchMove:
            // pressedByTouch_ stays set while the finger is outside, so sliding back on presses
            // the button again.
            if (pressedByTouch_) SetDown(ContainsLocal(GlobalToLocal(context.inputEvent.position)));
            break;
        case EventType::TouchEnd:
            pressedByTouch_ = false;
            SetDown(false);
            break;
        default:
            break;
    }
}

void GButton::SetDown(bool down) {
    // Repeated moves on the same side of the edge stop here and do not touch the controller.
    if (down == down_) return;
    down_ = down;
    if (Controller* c = GetController("button"); c && c->PageCount() >= 2) c->SetSelectedIndex(down ? 1 : 0);
}

void GButton::ConstructExtension(const nlohmann::json& definition, BuildContext& context) {
    GLabel::ConstructExtension(definition, context);
    if (const auto* b = json::Member(definition, "button")) json::ReadFloat(*b, "sink", sink);
}

void GButton::Setup(const nlohmann::json& node, BuildContext& context) {
    GLabel::Setup(node, context);
    if (const auto* b = json::Member(node, "button")) json::ReadFloat(*b, "sink", sink);
}

void GButton::DrawContent(DrawList& list, const DrawState& state) const {
    if (!down_ || sink == 0) {
        GLabel::DrawContent(list, state);
        return;
    }
    DrawState sunk = state;
    // The shift is applied in the button's own space, so it follows the button's scale and
    // rotation. Only drawing moves; the area tested for touches stays put.
    sunk.toScreen = state.toScreen * Affine2::Translate(Vec2(0, sink));
    GLabel::DrawContent(list, sunk);
}

}  // namespace engine::ui
