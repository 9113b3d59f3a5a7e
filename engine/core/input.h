#pragma once
// Pointer and key input as per-frame state. The platform (or a script) queues raw events;
// each frame applies them in order, carrying over any event that would undo a transition made
// this frame, so a press and release arriving together still show as two frames, and whatever
// follows a pointer press, so the press is seen where it happened.
#include <deque>
#include <string_view>
#include <unordered_map>

#include "engine/core/math.h"

namespace engine {

enum class Key { A, Escape, Space, Enter, Back, Unknown };
Key KeyFromName(std::string_view name);

class Input {
  public:
    // Platform side. Positions are screen pixels with the origin at the bottom left.
    void QueuePointerDown(Vec2 position);
    void QueuePointerMove(Vec2 position);
    void QueuePointerUp(Vec2 position);
    void QueueKey(Key key, bool down);
    void SetScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    // Applies the queued events that belong to this frame.
    void BeginFrame();

    // Game side.
    bool PointerDown() const { return pointerDown_; }
    bool PointerHeld() const { return pointerHeld_; }
    bool PointerUp() const { return pointerUp_; }
    Vec2 PointerPosition() const { return pointerPosition_; }
    bool KeyDown(Key key) const;
    bool KeyHeld(Key key) const;
    bool KeyUp(Key key) const;
    // The device's back key went down this frame: Back on a phone, Escape on a desktop.
    bool BackKeyDown() const { return KeyDown(Key::Back) || KeyDown(Key::Escape); }
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

  private:
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
    struct Event {
        Kind kind;
        Vec2 position;
        Key key;
    };
    struct KeyState {
        bool down = false, held = false, up = false;
    };

    std::deque<Event> queue_;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    Vec2 pointerPosition_{0.f};
    std::unordered_map<int, KeyState> keys_;
    int screenWidth_ = 1080;
    int screenHeight_ = 1920;
};

}  // namespace engine
