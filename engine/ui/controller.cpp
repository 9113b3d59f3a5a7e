/*
 * Keeps one selected page out of a fixed list and spreads each change of it. Both setters end in
 * SetSelectedIndex, which stores the new page, has the owner move its children's gears, and then
 * calls the listeners. Read builds a controller from layout data through the owner, which keeps
 * it; the returned pointer is not the caller's to delete.
 */
#include "engine/ui/controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/g_component.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

Controller::Controller(GComponent& owner, std::string name, std::vector<std::string> pageNames)
    : owner_(owner), name_(std::move(name)), pageNames_(std::move(pageNames)) {}

// A page count of 3 gives the names "0", "1" and "2". In a list, an entry that is not a string is
// named by its position, so indices still match the layout.
Controller* Controller::Read(GComponent& owner, const nlohmann::json& data) {
    std::string name;
    json::ReadString(data, "name", name);
    std::vector<std::string> pages;
    if (const auto* p = json::Member(data, "pages")) {
        if (p->is_number_integer())
            for (int i = 0; i < p->get<int>(); ++i)
                pages.push_back(std::to_string(i));
        else if (p->is_array())
            for (const auto& n : *p)
                pages.push_back(n.is_string() ? n.get<std::string>() : std::to_string(pages.size()));
    }
    if (pages.empty()) {
        Log::Warning("UI layout: controller \"" + name + "\" of " + owner.Name() + " has no pages");
        return nullptr;
    }
    Controller* controller = owner.AddController(name, pages);
    int selected = 0;
    json::ReadInt(data, "selected", selected);
    // Page 0 is already selected in a new controller, so only another page needs a call; a bad
    // index is logged there and leaves page 0.
    if (selected != 0) controller->SetSelectedIndex(selected);
    return controller;
}

int Controller::PageIndex(std::string_view pageName) const {
    for (size_t i = 0; i < pageNames_.size(); ++i)
        if (pageNames_[i] == pageName) return int(i);
    return -1;
}

void Controller::SetSelectedIndex(int index) {
    if (index < 0 || index >= PageCount()) {
        Log::Warning("UI controller " + name_ + " of " + owner_.Name() + " has no page " +
                     std::to_string(index));
        return;
    }
    if (index == selected_) return;
    // Both indices are updated before the gears and listeners run, so they can read where the
    // change came from and where it went.
    previous_ = selected_;
    selected_ = index;
    owner_.ApplyController(*this);
    // A listener may add or remove listeners while being called, so the loop walks a copy. One
    // removed during the round is still called in that round.
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot)
        if (listener) listener(*this);
}

const std::string& Controller::SelectedPage() const {
    // The result is a reference, so the fallback needs a string that outlives the call.
    static const std::string none;
    return selected_ >= 0 && selected_ < PageCount() ? pageNames_[size_t(selected_)] : none;
}

void Controller::SetSelectedPage(std::string_view pageName) {
    const int index = PageIndex(pageName);
    if (index < 0) {
        Log::Warning("UI controller " + name_ + " has no page \"" + std::string(pageName) + "\"");
        return;
    }
    SetSelectedIndex(index);
}

int Controller::AddChangedListener(std::function<void(Controller&)> listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    // Ids count up from 1 and are not reused, so an old id cannot remove a newer listener.
    return nextListener_++;
}

void Controller::RemoveChangedListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
}

}  // namespace engine::ui
