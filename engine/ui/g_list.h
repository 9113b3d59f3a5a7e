#pragma once
// A list of items made from one package component, laid out in a column, a row or a grid,
// filled by an item renderer, and scrolled by dragging. A tap on an item fires the item's
// click and the list's ClickItem with the item as the event's data.
#include <functional>
#include <string>

#include "engine/ui/g_component.h"

namespace engine::ui {

enum class ListLayout { Column, Row, Grid };
enum class ScrollDirection { None, Vertical, Horizontal };

class GList : public GComponent {
  public:
    GList();

    std::string defaultItem;  // package component of the items
    ListLayout layout = ListLayout::Column;
    int columns = 0;  // grid: items per row; 0 fits as many as the width allows
    float lineGap = 0, columnGap = 0;
    float margin[4] = {0, 0, 0, 0};  // left, top, right, bottom
    ScrollDirection scroll = ScrollDirection::Vertical;

    std::function<void(int index, GObject* item)> itemRenderer;

    // Makes the list hold n items (reusing those it has) and renders every one of them, in
    // order, then lays them out.
    void SetNumItems(int n);
    int NumItems() const { return NumChildren(); }
    EventListener& OnClickItem() { return onClickItem_; }
    EventListener* Listener(EventType type) override;

    Vec2 ContentSize() const { return contentSize_; }
    void SetScrollPosition(Vec2 offset);
    Vec2 ScrollPosition() const { return ScrollOffset(); }
    void RefreshLayout();

    void OnTouch(EventType type, EventContext& context) override;
    void Setup(const nlohmann::json& node, BuildContext& context) override;

    // A drag longer than this (design pixels) scrolls instead of clicking.
    static constexpr float kDragThreshold = 12;

  protected:
    void ConstructExtension(const nlohmann::json& definition, BuildContext& context) override;
    void OnSizeChanged(Vec2 previous) override;

  private:
    void ReadSettings(const nlohmann::json& settings);
    GObjectPtr MakeItem();

    EventListener onClickItem_;
    Vec2 contentSize_{0.f};
    Vec2 dragStart_{0.f}, scrollAtDragStart_{0.f};
    bool dragging_ = false;
    std::string packageOfItems_;
};

}  // namespace engine::ui
