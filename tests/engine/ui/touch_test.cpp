// Touches from the engine's pointer: what they hit, capture, clicks, the pressed look, and
// modal windows blocking what lies below.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

class TouchTest : public UiTest {
  protected:
    TouchTest() { board = Show("Touch", "Board"); }
    GObject* Child(const char* name) { return board->GetChild(name); }
    GComponentPtr board;
};

TEST_F(TouchTest, HitsTheTopmostShownTouchableElement) {
    struct Case {
        Vec2 point;
        const char* expected;  // nullptr: nothing of the board, the root
    };
    const Case cases[] = {
        {{100, 100}, "left"},  {{300, 100}, "right"},
        {{100, 300}, "under"},  // "over" lies on top but is hidden
        {{300, 300}, "floor"},  // "ghost" lies on top but is not touchable, nor is its child
        {{100, 500}, "btn"},    // a button is one target, whatever it holds
        {{300, 500}, "high"},  {{210, 410}, "low"},
        {{500, 100}, nullptr},
    };
    for (const auto& c : cases) {
        GObject* hit = root()->HitTestScreen(c.point);
        if (!c.expected)
            EXPECT_EQ(hit, root()) << c.point.x << "," << c.point.y;
        else
            EXPECT_EQ(hit, Child(c.expected)) << c.expected;
    }
}

TEST_F(TouchTest, HitTestingFollowsTheContentScaleAndChildOrder) {
    SetScreen(720, 1280);
    root()->SetContentScaleFactor(1080, 1920);
    // Design (300, 100) lies at screen (200, 66.7).
    EXPECT_EQ(root()->HitTestScreen({200, 66}), Child("right"));
    board->SetChildIndex(Child("high"), 0);
    EXPECT_EQ(root()->HitTestScreen(Vec2(300, 500) * (2.f / 3.f)), Child("low"));
}

struct Journal {
    std::vector<std::string> entries;
    void Listen(GObject* o, const std::string& name) {
        o->OnTouchBegin().Add([this, name](EventContext&) { entries.push_back(name + ".begin"); });
        o->OnTouchMove().Add([this, name](EventContext&) { entries.push_back(name + ".move"); });
        o->OnTouchEnd().Add([this, name](EventContext&) { entries.push_back(name + ".end"); });
        o->OnClick().Add([this, name](EventContext&) { entries.push_back(name + ".click"); });
    }
    int Count(const std::string& e) const { return int(std::count(entries.begin(), entries.end(), e)); }
};

TEST_F(TouchTest, ACapturingElementKeepsReceivingADragThatLeavesIt) {
    Journal j;
    j.Listen(Child("left"), "left");
    j.Listen(Child("right"), "right");
    Child("left")->OnTouchBegin().AddCapture([](EventContext& c) { c.CaptureTouch(); });

    Down({100, 100});
    Move({150, 100});
    Move({300, 100});  // now over "right"
    Move({350, 150});
    Up({350, 150});

    EXPECT_EQ(j.Count("left.begin"), 1);
    EXPECT_EQ(j.Count("left.move"), 3);
    EXPECT_EQ(j.Count("left.end"), 1);
    EXPECT_EQ(j.Count("right.move"), 2);  // it is under the finger, so it hears the moves too
    EXPECT_EQ(j.Count("right.end"), 1);
    // Begun on one element and ended on another: nobody is clicked.
    EXPECT_EQ(j.Count("left.click"), 0);
    EXPECT_EQ(j.Count("right.click"), 0);
}

TEST_F(TouchTest, WithoutCaptureADragThatLeavesAnElementNoLongerReachesIt) {
    Journal j;
    j.Listen(Child("left"), "left");
    Down({100, 100});
    Move({300, 100});
    Up({300, 100});
    EXPECT_EQ(j.Count("left.begin"), 1);
    EXPECT_EQ(j.Count("left.move"), 0);
    EXPECT_EQ(j.Count("left.end"), 0);
}

TEST_F(TouchTest, CaptureListenersRunRootFirstAndOrdinaryListenersBubbleUp) {
    std::vector<std::string> order;
    board->OnTouchBegin().AddCapture([&](EventContext&) { order.push_back("board.capture"); });
    board->OnTouchBegin().Add([&](EventContext&) { order.push_back("board.bubble"); });
    Child("left")->OnTouchBegin().AddCapture([&](EventContext&) { order.push_back("left.capture"); });
    Child("left")->OnTouchBegin().Add([&](EventContext& c) {
        order.push_back("left.bubble");
        EXPECT_EQ(c.initiator, Child("left"));
    });
    Down({10, 10});
    EXPECT_EQ(order,
              (std::vector<std::string>{"board.capture", "left.capture", "left.bubble", "board.bubble"}));

    order.clear();
    Up({10, 10});
    Child("left")->OnTouchBegin().Add([](EventContext& c) { c.StopPropagation(); });
    Down({10, 10});
    EXPECT_EQ(order.back(), "left.bubble");  // stopped before the board
}

TEST_F(TouchTest, ATapClicksAndTheClickBubbles) {
    Journal j;
    j.Listen(Child("btn"), "btn");
    j.Listen(board.get(), "board");
    Tap({100, 500});
    EXPECT_EQ(j.Count("btn.click"), 1);
    EXPECT_EQ(j.Count("board.click"), 1);
    // Released off the button: no click.
    Down({100, 500});
    Move({100, 100});
    Up({100, 100});
    EXPECT_EQ(j.Count("btn.click"), 1);
}

TEST_F(TouchTest, AButtonShowsItsPressedLookWhileHeldDown) {
    auto* btn = Child("btn")->As<GButton>();
    GObject* face = btn->GetChild("face");
    Down({100, 500});
    EXPECT_TRUE(btn->Down());
    EXPECT_EQ(face->XY(), Vec2(0, 10));
    Move({100, 100});  // slid off: the look lifts, the button still hears the touch
    EXPECT_FALSE(btn->Down());
    EXPECT_EQ(face->XY(), Vec2(0, 0));
    Move({100, 500});
    EXPECT_TRUE(btn->Down());
    Up({100, 100});
    EXPECT_FALSE(btn->Down());
}

TEST_F(TouchTest, AHiddenOrUntouchableButtonCannotBeTapped) {
    int clicks = 0;
    Child("btn")->OnClick().Add([&](EventContext&) { ++clicks; });
    Child("btn")->SetVisible(false);
    Tap({100, 500});
    Child("btn")->SetVisible(true);
    Child("btn")->SetTouchable(false);
    Tap({100, 500});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(root()->IsReachable(Child("btn")));
    Child("btn")->SetTouchable(true);
    EXPECT_TRUE(root()->IsReachable(Child("btn")));
    EXPECT_TRUE(root()->IsReachable(Child("btn")->As<GComponent>()->GetChild("title")));
}

class Dialog : public Window {
  public:
    int inits = 0, shown = 0;

  protected:
    void OnInit() override {
        ++inits;
        SetContentPane(std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Touch", "Dialog")));
        Center();
    }
    void OnShown() override { ++shown; }
};

TEST_F(TouchTest, AModalWindowBlocksEverythingBelowIt) {
    auto dialog = std::make_shared<Dialog>();
    dialog->SetModal(true);
    dialog->Show();
    int below = 0, ok = 0;
    Child("btn")->OnClick().Add([&](EventContext&) { ++below; });
    dialog->ContentPane()->GetChild("ok")->OnClick().Add([&](EventContext&) { ++ok; });

    Tap({100, 500});
    EXPECT_EQ(below, 0);
    EXPECT_FALSE(root()->IsReachable(Child("btn")));
    Tap(Middle(dialog->ContentPane()->GetChild("ok")));
    EXPECT_EQ(ok, 1);

    // Not modal: only what the window covers is out of reach.
    dialog->SetModal(false);
    Tap({100, 500});
    EXPECT_EQ(below, 1);

    dialog->SetModal(true);
    dialog->Hide();
    Tap({100, 500});
    EXPECT_EQ(below, 2);
}

TEST_F(TouchTest, AWindowIsBuiltOnItsFirstShowAndComesBackOnTop) {
    auto dialog = std::make_shared<Dialog>();
    EXPECT_EQ(dialog->ContentPane(), nullptr);
    dialog->Show();
    dialog->Show();
    EXPECT_EQ(dialog->inits, 1);
    EXPECT_EQ(dialog->shown, 1);  // already up: no second show animation
    EXPECT_EQ(root()->GetChildAt(root()->NumChildren() - 1), dialog.get());
    // Centred in the root's space.
    EXPECT_EQ(dialog->XY(), Vec2((1080 - 300) / 2.f, (1920 - 300) / 2.f));
    root()->AddChild(board);
    dialog->Show();
    EXPECT_EQ(root()->GetChildAt(root()->NumChildren() - 1), dialog.get());
    dialog->Hide();
    EXPECT_FALSE(dialog->IsShowing());
    dialog->Show();
    EXPECT_EQ(dialog->inits, 1);
    EXPECT_EQ(dialog->shown, 2);
}

TEST_F(TouchTest, AFullScreenWindowCarriesItsContentAlong) {
    SetScreen(1080, 2340);
    auto dialog = std::make_shared<Dialog>();
    dialog->Init();
    GComponent* content = dialog->ContentPane();
    GObject* ok = content->GetChild("ok");
    ok->SetRelations(HorizontalRelation::Center, VerticalRelation::Bottom);
    dialog->MakeFullScreen();
    EXPECT_EQ(dialog->XY(), Vec2(0, 0));
    EXPECT_EQ(dialog->Size(), Vec2(1080, 2340));
    EXPECT_EQ(content->Size(), Vec2(1080, 2340));
    EXPECT_EQ(ok->XY(), Vec2(50 + (1080 - 300) / 2.f, 50 + 2340 - 300));
}

TEST_F(TouchTest, AListenerThatEndsTheTouchFromInsideAMoveLeavesThatMoveWhole) {
    // "left" captures the touch, the finger moves over "right", and one of them ends the touch
    // from its move listener: the end goes everywhere inside the move, and the move then goes
    // on as it would have (up the tree, and to the element that had captured the touch if the
    // touch still held it).
    struct Case {
        const char* ender;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"right",  // while the move bubbles
         {"left.begin", "board.begin", "right.move", "right.end", "board.end", "left.end", "board.move"}},
        {"left",  // while the move reaches the captured element
         {"left.begin", "board.begin", "right.move", "board.move", "left.move", "right.end", "board.end",
          "left.end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ender);
        board = Show("Touch", "Board");
        Journal j;
        j.Listen(Child("left"), "left");
        j.Listen(Child("right"), "right");
        j.Listen(board.get(), "board");
        Child("left")->OnTouchBegin().AddCapture([](EventContext& e) { e.CaptureTouch(); });
        bool ended = false;
        Child(c.ender)->OnTouchMove().Add([&](EventContext&) {
            if (ended) return;
            ended = true;
            World::Current().Service<UIStage>().TouchEnd({300, 100});
        });
        Down({100, 100});
        Move({300, 100});  // over "right"
        Up({300, 100});
        EXPECT_EQ(j.entries, c.heard);
        root()->RemoveChild(board.get());
    }
}

TEST_F(TouchTest, AnElementRemovedDuringItsOwnTouchEndsTheTouchSafely) {
    Child("left")->OnTouchBegin().Add([this](EventContext& c) {
        c.CaptureTouch();
        board->RemoveChild(Child("left"));
    });
    Down({100, 100});
    Move({300, 100});
    Up({300, 100});
    EXPECT_EQ(board->GetChild("left"), nullptr);
}

}  // namespace
}  // namespace engine::ui::testing
