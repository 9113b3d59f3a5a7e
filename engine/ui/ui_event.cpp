/*
 * Keeps the listeners of both phases in one list, in the order they were added, and runs those of
 * the phase asked for. Ids come from one counter, so Remove serves either phase.
 */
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
    entries_.push_back({nextId_, false, std::move(callback)});
    return nextId_++;
}

int EventListener::AddCapture(EventCallback callback) {
    entries_.push_back({nextId_, true, std::move(callback)});
    return nextId_++;
}

void EventListener::Set(EventCallback callback) {
    std::erase_if(entries_, [](const Entry& e) { return !e.capture; });
    Add(std::move(callback));
}

void EventListener::Remove(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void EventListener::Clear() {
    entries_.clear();
}

bool EventListener::HasCapture() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.capture; });
}

void EventListener::Call(EventContext& context, bool capturePhase) {
    // A listener may add or remove listeners: run over a copy.
    const std::vector<Entry> snapshot = entries_;
    // The stopped flag is not looked at here, so listeners after the one that stops propagation
    // still run.
    for (const Entry& e : snapshot) {
        if (e.capture != capturePhase || !e.callback) continue;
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
