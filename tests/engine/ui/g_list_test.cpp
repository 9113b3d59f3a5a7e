// Lists: items made from a package component, rendered by the game, laid out, clicked and
// scrolled.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

class ListTest : public UiTest {
  protected:
    ListTest() {
        shelf = Show("Lst", "Shelf");
        shelf->SetXY(100, 100);
        list = shelf->GetChild("n1")->As<GList>();
        list->itemRenderer = [this](int index, GObject* item) {
            rendered.push_back(index);
            item->SetText("item" + std::to_string(index));
        };
        list->OnClickItem().Add([this](EventContext& c) { clicked.push_back(c.DataObject()); });
    }
    GComponentPtr shelf;
    GList* list = nullptr;
    std::vector<int> rendered;
    std::vector<GObject*> clicked;
};

TEST_F(ListTest, RendersEveryItemInOrderEachTimeTheCountIsSet) {
    list->SetNumItems(3);
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2}));
    GObject* first = list->GetChildAt(0);
    EXPECT_EQ(first->Text(), "item0");
    EXPECT_EQ(first->As<GComponent>()->GetChild("title")->Text(), "item0");

    rendered.clear();
    list->SetNumItems(3);
    EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list->GetChildAt(0), first);  // the items are kept, only rendered anew

    list->SetNumItems(1);
    EXPECT_EQ(list->NumItems(), 1);
    list->SetNumItems(0);
    EXPECT_EQ(list->NumItems(), 0);
}

TEST_F(ListTest, LaysItemsOutInAGrid) {
    list->SetNumItems(5);
    const Vec2 expected[] = {{5, 5}, {125, 5}, {5, 65}, {125, 65}, {5, 125}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->GetChildAt(i)->XY(), expected[i]) << i;
    EXPECT_EQ(list->ContentSize(), Vec2(230, 180));
}

TEST_F(ListTest, ATapOnAnItemReportsThatItem) {
    list->SetNumItems(4);
    Tap(Middle(list->GetChildAt(3)));
    Tap(Middle(list->GetChildAt(0)));
    EXPECT_EQ(clicked, (std::vector<GObject*>{list->GetChildAt(3), list->GetChildAt(0)}));
    // Firing an item's click from code reports it the same way.
    list->GetChildAt(1)->FireClick();
    EXPECT_EQ(clicked.back(), list->GetChildAt(1));
}

TEST_F(ListTest, ADragScrollsWithinTheContentAndClicksNothing) {
    list->SetNumItems(6);  // three rows: 180 high in a list of 130
    const Vec2 start = Middle(list->GetChildAt(2));
    Down(start);
    Move(start + Vec2(0, -30));
    Move(start + Vec2(0, -200));
    Up(start + Vec2(0, -200));
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(list->ScrollPosition(), Vec2(0, 180 - 130));
    // Scrolled: the item under a point is the one that moved there.
    Tap(Middle(list->GetChildAt(5)));
    EXPECT_EQ(clicked, (std::vector<GObject*>{list->GetChildAt(5)}));
    // What is scrolled out of the list's box cannot be touched.
    EXPECT_NE(root()->HitTestScreen(list->GetChildAt(0)->LocalToGlobal({50, 10})), list->GetChildAt(0));
}

}  // namespace
}  // namespace engine::ui::testing
