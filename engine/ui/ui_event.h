#pragma once
// Events of UI elements. Touch events travel in two phases: capture listeners from the root
// down to the touched element, then ordinary listeners from it back up to the root, until a
// listener stops the propagation. Clicks, item clicks and play ends use the bubbling phase.
#include <any>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine::ui {

class GObject;

enum class EventType { TouchBegin, TouchMove, TouchEnd, Click, ClickItem, PlayEnd, Changed };

struct InputEvent {
    Vec2 position{0.f};  // screen pixels, origin top left
    int touchId = 0;
};

class EventContext {
  public:
    EventType type = EventType::Click;
    GObject* sender = nullptr;     // whose listener runs
    GObject* initiator = nullptr;  // the element the event happened on
    InputEvent inputEvent;
    std::any data;  // for ClickItem, the clicked item as GObject*

    // From a touch-begin listener: this touch's move and end events keep reaching the sender
    // wherever the pointer goes, until the touch ends.
    void CaptureTouch() { captureRequested = true; }
    void StopPropagation() { stopped = true; }
    bool IsPropagationStopped() const { return stopped; }
    // The clicked item of a ClickItem event, or nullptr.
    GObject* DataObject() const;

    bool captureRequested = false;
    bool stopped = false;
};

using EventCallback = std::function<void(EventContext&)>;

class EventListener {
  public:
    // Returns an id for Remove.
    int Add(EventCallback callback);
    int AddCapture(EventCallback callback);
    // Replaces every ordinary listener by this one.
    void Set(EventCallback callback);
    void Remove(int id);
    void Clear();
    bool IsEmpty() const { return entries_.empty(); }
    bool HasCapture() const;

    // Runs the listeners of one phase; a callback that throws is logged and the rest still run.
    void Call(EventContext& context, bool capturePhase);

  private:
    struct Entry {
        int id;
        bool capture;
        EventCallback callback;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace engine::ui
