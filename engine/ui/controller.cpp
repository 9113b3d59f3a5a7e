#include "engine/ui/controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/g_component.h"

namespace engine::ui {

Controller::Controller(GComponent& owner, std::string name, std::vector<std::string> pageNames)
    : owner_(owner), name_(std::move(name)), pageNames_(std::move(pageNames)) {}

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
    previous_ = selected_;
    selected_ = index;
    owner_.ApplyController(*this);
    const auto snapshot = listeners_;
    for (const auto& [id, listener] : snapshot)
        if (listener) listener(*this);
}

const std::string& Controller::SelectedPage() const {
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
    return nextListener_++;
}

void Controller::RemoveChangedListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
}

}  // namespace engine::ui
