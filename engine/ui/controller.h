#pragma once
// A controller of a component: a selected page out of a fixed number, which the component's
// children follow through their gears.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::ui {

class GComponent;

class Controller {
  public:
    Controller(GComponent& owner, std::string name, std::vector<std::string> pageNames);
    // Adds to the component the controller its layout describes: a name, its pages (a count or
    // a list of names) and the page it starts on. nullptr, and a warning, when it has no pages.
    static Controller* Read(GComponent& owner, const nlohmann::json& data);

    const std::string& Name() const { return name_; }
    GComponent& Owner() const { return owner_; }
    int PageCount() const { return int(pageNames_.size()); }
    const std::vector<std::string>& PageNames() const { return pageNames_; }
    // -1 when no page has this name.
    int PageIndex(std::string_view pageName) const;

    int SelectedIndex() const { return selected_; }
    int PreviousIndex() const { return previous_; }
    // Moves the children's gears to this page and tells the listeners; an index out of range
    // is logged and ignored, and selecting the current page changes nothing.
    void SetSelectedIndex(int index);
    const std::string& SelectedPage() const;
    void SetSelectedPage(std::string_view pageName);

    // Called after every change of page.
    int AddChangedListener(std::function<void(Controller&)> listener);
    void RemoveChangedListener(int id);

  private:
    GComponent& owner_;
    std::string name_;
    std::vector<std::string> pageNames_;
    int selected_ = 0;
    int previous_ = -1;
    std::vector<std::pair<int, std::function<void(Controller&)>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace engine::ui
