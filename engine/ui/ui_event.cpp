#include "engine/ui/ui_event.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine::ui {

GObject* EventContext::DataObject() const {
    // The match is exact: empty data, or an item stored as a derived pointer such as GButton*,
    // gives nullptr and no exception.
    if (auto* p = std::any_cast<GObject*>(&data)) return *p;
    return nullptr;
}

int EventListener::Add(EventCallback callback) {
    entries_.push_back(std::make_unique<Entry>(Entry{nextId_, false, false, std::move(callback)}));
    return nextId_++;
}

int EventListener::AddCapture(EventCallback callback) {
    entries_.push_back(std::make_unique<Entry>(Entry{nextId_, true, false, std::move(callback)}));
    return nextId_++;
}

void EventListener::Drop(Entry& entry) {
    entry.removed = true;
    anyRemoved_ = true;
}

void EventListener::EraseRemoved() {
    if (calling_ > 0 || !anyRemoved_) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
    anyRemoved_ = false;
}

void EventListener::Set(EventCallback callback) {
    for (const auto& e : entries_)
        if (!e->capture) Drop(*e);
    EraseRemoved();
    Add(std::move(callback));
}

void EventListener::Remove(int id) {
    for (const auto& e : entries_)
        if (e->id == id) Drop(*e);
    EraseRemoved();
}

void EventListener::Clear() {
    for (const auto& e : entries_)
        Drop(*e);
    EraseRemoved();
}

bool EventListener::IsEmpty() const {
    return std::none_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; });
}

bool EventListener::HasCapture() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const auto& e) { return e->capture && !e->removed; });
}

void EventListener::Call(EventContext& context, bool capturePhase) {
    // Those added from here on wait for the next call.
    const size_t count = entries_.size();
    struct Calling {
        EventListener& listener;
        explicit Calling(EventListener& l) : listener(l) { ++listener.calling_; }
        ~Calling() {
            --listener.calling_;
            listener.EraseRemoved();
        }
    } calling(*this);
    for (size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.removed || e.capture != capturePhase || !e.callback) continue;
        try {
            e.callback(context);
        } catch (const std::exception& ex) {
            Log::Exception(std::string("UI event listener: ") + ex.what());
        } catch (...) {
            Log::Exception("UI event listener: unknown exception");
        }
    }
}

}  // namespace engine::ui
