// Controllers and the gears by which their pages change a component's children.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Selects pages on the controllers of a component and reads the outcome back from its children.
// The constructor builds a fresh Switch for each test, and sw keeps it alive while c1, a raw
// pointer looked up on it, is in use. Gears then turn a page change into a new visibility,
// position, text, alpha, touchability, icon or colour. The last test builds its own component in
// code, to combine a gear with a relation.
class ControllerTest : public UiTest {
  protected:
    ControllerTest() {
        UIPackage::AddPackage("Ctl");
        sw = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Ctl", "Switch"));
        c1 = sw->GetController("c1");
    }
    GObject* Child(const char* name) { return sw->GetChild(name); }
    GComponentPtr sw;
    Controller* c1 = nullptr;
};

TEST_F(ControllerTest, EachPageSetsTheChildrensLook) {
    struct Page {
        int index;
        bool a, b;
        Vec2 c;
        const char* d;
        float eAlpha;
        bool eTouchable;
        const char* f;
        Color g;
    };
    const Color white{255, 255, 255, 255}, red{255, 0, 0, 255};
    // Page 1 is checked again after page 2, so that the text "two" and the icon "star" have to
    // give way to "base" and "dot" again.
    const Page pages[] = {
        {0, true, false, {0, 0}, "base", 1.f, true, "dot", red},
        {1, false, true, {100, 0}, "base", 0.5f, false, "dot", white},
        {2, false, true, {0, 0}, "two", 1.f, true, "star", white},
        {1, false, true, {100, 0}, "base", 0.5f, false, "dot", white},
    };
    for (const Page& p : pages) {
        c1->SetSelectedIndex(p.index);
        SCOPED_TRACE("page " + std::to_string(p.index));
        EXPECT_EQ(Child("a")->InternalVisible(), p.a);
        EXPECT_EQ(Child("b")->InternalVisible(), p.b);
        EXPECT_EQ(Child("c")->XY(), p.c);
        EXPECT_EQ(Child("d")->Text(), p.d);
        EXPECT_FLOAT_EQ(Child("e")->Alpha(), p.eAlpha);
        EXPECT_EQ(Child("e")->Touchable(), p.eTouchable);
        EXPECT_EQ(Child("f")->Icon(), p.f);
        EXPECT_EQ(Child("g")->GetColor(), p.g);
    }
}

TEST_F(ControllerTest, TheLayoutsStartPageIsInForceFromTheStart) {
    EXPECT_EQ(c1->SelectedIndex(), 1);
    EXPECT_EQ(c1->SelectedPage(), "on");
    EXPECT_FALSE(Child("a")->InternalVisible());
    EXPECT_EQ(Child("c")->XY(), Vec2(100, 0));
}

TEST_F(ControllerTest, DisplayGearsOfSeveralControllersMustAllAgree) {
    Controller* c2 = sw->GetController("c2");
    EXPECT_TRUE(Child("h")->InternalVisible());
    // c1 starts on page 1. Each controller in turn is moved off the page h needs while the other
    // is on it, so one disagreeing gear must be enough to hide h.
    c2->SetSelectedIndex(1);
    EXPECT_FALSE(Child("h")->InternalVisible());
    c2->SetSelectedIndex(0);
    c1->SetSelectedIndex(0);
    EXPECT_FALSE(Child("h")->InternalVisible());
    // The element's own flag still counts.
    c1->SetSelectedIndex(1);
    Child("h")->SetVisible(false);
    EXPECT_FALSE(Child("h")->InternalVisible());
}

TEST_F(ControllerTest, ListenersHearRealChangesOnly) {
    std::vector<std::pair<int, int>> changes;
    c1->AddChangedListener(
        [&](Controller& c) { changes.emplace_back(c.PreviousIndex(), c.SelectedIndex()); });
    c1->SetSelectedIndex(1);  // already there
    c1->SetSelectedPage("max");
    c1->SetSelectedIndex(3);  // no such page
    c1->SetSelectedIndex(-1);
    c1->SetSelectedPage("nowhere");
    // Of the five calls only "max" moves the controller, from 1 to 2. Selecting the current page
    // is silent, while the three invalid selections each warn and leave the index alone.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(c1->SelectedIndex(), 2);
    EXPECT_EQ(log.Count(LogKind::Warning, "c1"), 3);
}

TEST_F(ControllerTest, APositionGearMovesWithItsChildsRelation) {
    auto frame = std::make_shared<GComponent>();
    frame->SetSize(300, 300);
    frame->AddController("c", {"a", "b"});
    auto dot = std::make_shared<GGraph>();
    dot->SetXY(10, 10);
    dot->SetRelations(HorizontalRelation::Right, VerticalRelation::Top);
    Gear gear;
    gear.type = GearType::XY;
    gear.controller = "c";
    // Values are keyed by page index. Page 0 has no entry and so takes defaultValue.
    gear.values[1] = {50, 10};
    gear.defaultValue = {10, 10};
    dot->AddGear(gear);
    frame->AddChild(dot);
    // The extra 100 of width shifts the stored positions of both pages, including the one not
    // selected: 50 becomes 150 and 10 becomes 110.
    frame->SetSize(400, 300);
    frame->GetController("c")->SetSelectedIndex(1);
    EXPECT_EQ(dot->XY(), Vec2(150, 10));
    frame->GetController("c")->SetSelectedIndex(0);
    EXPECT_EQ(dot->XY(), Vec2(110, 10));
}

}  // namespace
}  // namespace engine::ui::testing
