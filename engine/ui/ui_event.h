#pragma once
// Events of UI elements. Touch events travel in two phases: capture listeners from the root
// down to the touched element, then ordinary listeners from it back up to the root, until a
// listener stops the propagation. Clicks, item clicks and play ends use the bubbling phase.
#include <any>
#include <functional>
#include <memory>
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
    bool IsEmpty() const;
    bool HasCapture() const;

    // Runs the listeners of one phase; a callback that throws is logged and the rest still run.
    // A callback may add or remove listeners, of this list too: those it adds run from the next
    // call on, those it removes no longer run, even later in this call. Nothing is copied, as a
    // finger's every move is an event.
    void Call(EventContext& context, bool capturePhase);

  private:
    // Each entry stays where it is while a call runs (a callback being run must not move), and
    // a removed one is only marked until the outermost call has finished.
    struct Entry {
        int id;
        bool capture;
        bool removed;
        EventCallback callback;
    };
    void Drop(Entry& entry);
    void EraseRemoved();

    std::vector<std::unique_ptr<Entry>> entries_;
    int nextId_ = 1;
    int calling_ = 0;
    bool anyRemoved_ = false;
};

}  // namespace engine::ui
