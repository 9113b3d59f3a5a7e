#include "engine/core/input.h"

namespace engine {

// Matching is exact: "a" is accepted for A, but "space" gives Unknown.
Key KeyFromName(std::string_view name) {
    if (name == "A" || name == "a") return Key::A;
    if (name == "Escape" || name == "Esc") return Key::Escape;
    if (name == "Space") return Key::Space;
    if (name == "Enter" || name == "Return") return Key::Enter;
    if (name == "Back") return Key::Back;
    return Key::Unknown;
}

void Input::QueuePointerDown(Vec2 position) {
    queue_.push_back({Kind::PointerDown, position, Key::Unknown});
}
void Input::QueuePointerMove(Vec2 position) {
    queue_.push_back({Kind::PointerMove, position, Key::Unknown});
}
void Input::QueuePointerUp(Vec2 position) {
    queue_.push_back({Kind::PointerUp, position, Key::Unknown});
}
void Input::QueueKey(Key key, bool down) {
    queue_.push_back({down ? Kind::KeyDown : Kind::KeyUp, {}, key});
}

void Input::BeginFrame() {
    pointerDown_ = pointerUp_ = false;
    for (auto& [_, k] : keys_)
        k.down = k.up = false;

    bool pointerChanged = false;
    std::unordered_map<int, bool> keyChanged;
    while (!queue_.empty()) {
        const Event e = queue_.front();
        if (e.kind == Kind::PointerDown || e.kind == Kind::PointerUp) {
            if (pointerChanged) break;  // the next transition belongs to the next frame
            pointerChanged = true;
            pointerPosition_ = e.position;
            if (e.kind == Kind::PointerDown && !pointerHeld_) {
                pointerDown_ = pointerHeld_ = true;
                // Where the finger went down is this frame's position: a move that came in the
                // same frame (a slow frame, a fast finger) is the next frame's, or a stroke
                // would lose its first point.
                queue_.pop_front();
                break;
            } else if (e.kind == Kind::PointerUp && pointerHeld_) {
                pointerUp_ = true;
                pointerHeld_ = false;
            }
        } else if (e.kind == Kind::PointerMove) {
            pointerPosition_ = e.position;
        } else {
            const int code = int(e.key);
            if (keyChanged[code]) break;
            keyChanged[code] = true;
            KeyState& k = keys_[code];
            if (e.kind == Kind::KeyDown && !k.held) {
                k.down = k.held = true;
            } else if (e.kind == Kind::KeyUp && k.held) {
                k.up = true;
                k.held = false;
            }
        }
        queue_.pop_front();
    }
}

bool Input::KeyDown(Key key) const {
    auto it = keys_.find(int(key));
    return it != keys_.end() && it->second.down;
}
bool Input::KeyHeld(Key key) const {
    auto it = keys_.find(int(key));
    return it != keys_.end() && it->second.held;
}
bool Input::KeyUp(Key key) const {
    auto it = keys_.find(int(key));
    return it != keys_.end() && it->second.up;
}

}  // namespace engine
