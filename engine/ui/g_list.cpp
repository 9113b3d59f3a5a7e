/*
 * Fills itself with items built from one package component, places them and scrolls them by touch.
 * SetNumItems makes or removes children and calls the renderer, then RefreshLayout positions the
 * items and measures contentSize_, from which SetScrollPosition takes its limits. Dragging goes
 * through SetScrollPosition too, so it obeys the same limits. Fields such as margin or columns are
 * plain data: after changing one from code, call RefreshLayout.
 */
#include "engine/ui/g_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_package.h"
#include "engine/ui/ui_stage.h"

namespace engine::ui {

GList::GList() {
    SetOpaque(true);
    SetClipChildren(true);
}

EventListener* GList::Listener(EventType type) {
    if (type == EventType::ClickItem) return &onClickItem_;
    return GComponent::Listener(type);
}

// Builds one item without adding it. A slash in defaultItem names the package, so "Common/Row"
// asks for Row in Common; without one packageOfItems_ is used.
GObjectPtr GList::MakeItem() {
    std::string package = packageOfItems_;
    std::string name = defaultItem;
    if (const size_t slash = name.find('/'); slash != std::string::npos) {
        package = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    GObjectPtr item = UIPackage::CreateObject(package, name);
    if (!item) return nullptr;
    GObject* raw = item.get();
    // ClickItem gets a context of its own and bubbles from the list, so a listener that stops it
    // does not stop the item's Click.
    raw->OnClick().Add([this, raw](EventContext&) {
        EventContext context;
        context.type = EventType::ClickItem;
        context.initiator = raw;
        context.data = raw;
        BubbleEvent(EventType::ClickItem, context);
    });
    return item;
}

void GList::SetNumItems(int n) {
    n = std::max(n, 0);
    while (NumChildren() > n)
        RemoveChildAt(NumChildren() - 1);
    while (NumChildren() < n) {
        GObjectPtr item = MakeItem();
        if (!item) {
            if (!UIPackage::BuildRunOut())
                Log::Error("UI list " + Name() + ": cannot make its item \"" + defaultItem + "\"");
            // Leave the loop here: while items fail the child count does not grow, and the loop
            // could run forever. The items already made are still rendered and laid out.
            break;
        }
        AddChild(std::move(item));
    }
    if (itemRenderer)
        for (int i = 0; i < NumChildren(); ++i)
            itemRenderer(i, GetChildAt(i));
    RefreshLayout();
}

void GList::RefreshLayout() {
    const float left = margin[0], top = margin[1], right = margin[2], bottom = margin[3];
    Vec2 extent(0.f);
    if (layout == ListLayout::Grid) {
        // The first item's size stands for each cell, so a grid expects items of equal size.
        const GObject* first = GetChildAt(0);
        const Vec2 cell = first ? first->Size() : Vec2(0.f);
        int cols = columns;
        // A row of n cells has n - 1 gaps, hence the extra columnGap in the width. Width 320, side
        // margins 10, gap 10 and cells of 70 give 310 / 80 = 3.875, so 3 columns. One column is
        // used even when no cell fits.
        if (cols <= 0)
            cols = cell.x + columnGap > 0
                       ? std::max(
                             1, int(std::floor((Width() - left - right + columnGap) / (cell.x + columnGap))))
                       : 1;
        for (int i = 0; i < NumChildren(); ++i) {
            GObject* item = GetChildAt(i);
            const int col = i % cols, row = i / cols;
            item->SetXY(left + float(col) * (cell.x + columnGap), top + float(row) * (cell.y + lineGap));
            extent = glm::max(extent, item->XY() + item->Size());
        }
    } else {
        float at = layout == ListLayout::Column ? top : left;
        for (int i = 0; i < NumChildren(); ++i) {
            GObject* item = GetChildAt(i);
            if (layout == ListLayout::Column) {
                item->SetXY(left, at);
                at += item->Height() + lineGap;
            } else {
                item->SetXY(at, top);
                at += item->Width() + columnGap;
            }
            extent = glm::max(extent, item->XY() + item->Size());
        }
    }
    // The item positions already bring the left and top margins into extent, so just the other two
    // are added.
    contentSize_ = NumChildren() > 0 ? extent + Vec2(right, bottom) : Vec2(0.f);
    // Applied again because the content or the list may have shrunk and left the old offset past
    // the new limit.
    SetScrollPosition(ScrollOffset());
}

void GList::SetScrollPosition(Vec2 offset) {
    // Content 500 high in a list of 300 scrolls from 0 to 200; content smaller than the list gives
    // a limit of 0, not a negative one.
    const Vec2 limit = glm::max(contentSize_ - Size(), Vec2(0.f));
    offset = glm::clamp(offset, Vec2(0.f), limit);
    if (scroll == ScrollDirection::Vertical) offset.x = 0;
    if (scroll == ScrollDirection::Horizontal) offset.y = 0;
    if (scroll == ScrollDirection::None) offset = Vec2(0.f);
    SetScrollOffset(offset);
}

void GList::OnTouch(EventType type, EventContext& context) {
    if (scroll == ScrollDirection::None) return;
    const Vec2 local = GlobalToLocal(context.inputEvent.position);
    switch (type) {
        case EventType::TouchBegin:
            context.CaptureTouch();
            dragging_ = true;
            // Moves are measured from these two starting values, not from the previous move, so an
            // offset cut at a limit adds no drift.
            dragStart_ = local;
            scrollAtDragStart_ = ScrollOffset();
            break;
        case EventType::TouchMove: {
            if (!dragging_) break;
            Vec2 d = local - dragStart_;
            if (scroll == ScrollDirection::Vertical) d.x = 0;
            if (scroll == ScrollDirection::Horizontal) d.y = 0;
            // A shorter drag still moves the content but leaves the click alone. Movement across
            // the scroll axis was zeroed above and does not count.
            if (std::fabs(d.x) > kDragThreshold || std::fabs(d.y) > kDragThreshold)
                World::Current().Service<UIStage>().CancelClick();
            // The content follows the finger: from offset 100, a finger 30 higher gives d.y = -30
            // and offset 130.
            SetScrollPosition(scrollAtDragStart_ - d);
            break;
        }
        case EventType::TouchEnd:
            dragging_ = false;
            break;
        default:
            break;
    }
}

void GList::ReadSettings(const nlohmann::json& s) {
    json::ReadString(s, "defaultItem", defaultItem);
    std::string v;
    if (json::ReadString(s, "layout", v)) {
        if (v == "column")
            layout = ListLayout::Column;
        else if (v == "row")
            layout = ListLayout::Row;
        else if (v == "grid")
            layout = ListLayout::Grid;
        else
            Log::Warning("UI layout: list " + Name() + " has the unknown layout \"" + v + "\"");
    }
    json::ReadInt(s, "columns", columns);
    json::ReadFloat(s, "lineGap", lineGap);
    json::ReadFloat(s, "columnGap", columnGap);
    if (const auto* m = json::Member(s, "margin"); m && m->is_array() && m->size() == 4)
        for (size_t i = 0; i < 4; ++i)
            if ((*m)[i].is_number()) margin[i] = (*m)[i].get<float>();
    if (json::ReadString(s, "scroll", v)) {
        if (v == "vertical")
            scroll = ScrollDirection::Vertical;
        else if (v == "horizontal")
            scroll = ScrollDirection::Horizontal;
        else if (v == "none")
            scroll = ScrollDirection::None;
        else
            Log::Warning("UI layout: list " + Name() + " has the unknown scroll \"" + v + "\"");
    }
}

void GList::ConstructExtension(const nlohmann::json& definition, BuildContext& context) {
    if (context.package) packageOfItems_ = context.package->Name();
    if (const auto* s = json::Member(definition, "list")) ReadSettings(*s);
}

void GList::Setup(const nlohmann::json& node, BuildContext& context) {
    GComponent::Setup(node, context);
    // Settings come before numItems, since the items are made from defaultItem and laid out at
    // once.
    if (const auto* s = json::Member(node, "list")) ReadSettings(*s);
    int n = 0;
    if (json::ReadInt(node, "numItems", n)) SetNumItems(n);
}

void GList::OnSizeChanged(Vec2 previous) {
    GComponent::OnSizeChanged(previous);
    // The automatic column count and the scroll limit both depend on the list's size.
    RefreshLayout();
}

}  // namespace engine::ui
