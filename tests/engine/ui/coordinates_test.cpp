// Conversions between an element's space, the root's and the screen's; the content scale;
// and how children follow their parent's size.
#include <gtest/gtest.h>

#include "engine/ui/ui_stage.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Checks how a point travels from an element's space through its ancestors to the root's design
// pixels, then by the content scale factor to the screen, and back again. The scale tests set up
// the root of their own World, while the others share a fixture with a 720 x 1280 screen at a
// factor of 2/3. There a frame stands at (100, 200), so expected points are sums of offsets,
// multiplied by 2/3 where the screen is meant. Further tests resize components and follow their
// children's relations. Points are compared within 0.001 on each axis, because the sums run
// through float products.
void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST(ContentScale, ScalesWithTheScreenFromTheDesignResolution) {
    struct Case {
        int w, h;
        float factor;
    };
    const Case cases[] = {
        {720, 1280, 2.f / 3.f},
        {1440, 2560, 4.f / 3.f},
        {1080, 2340, 1.f},
        {1080, 1920, 1.f},
        {540, 960, 0.5f},
        {21600, 38400, 10.f},  // capped
        // Landscape: the portrait design fits inside by its height; it does not turn.
        {2340, 1080, 0.5625f},
        {1920, 1080, 0.5625f},
        {1280, 720, 0.375f},
    };
    engine::testing::LogRecorder log;
    World world;
    for (const Case& c : cases) {
        GRoot* root = World::Current().Service<UIStage>().Root();
        root->SetScreenSize(Vec2(float(c.w), float(c.h)));
        root->SetContentScaleFactor(1080, 1920);
        EXPECT_NEAR(root->ContentScaleFactor(), c.factor, 1e-5) << c.w << "x" << c.h;
        // The root covers the screen in design pixels.
        ExpectNear(root->Size() * c.factor, Vec2(float(c.w), float(c.h)));
    }
}

TEST(ContentScale, MatchModesPickOneSide) {
    World world;
    GRoot* root = World::Current().Service<UIStage>().Root();
    root->SetScreenSize({1080, 2340});
    // Width alone would give 1 and height 1.21875. This screen is taller than the design, so the
    // two modes must give different factors.
    root->SetContentScaleFactor(1080, 1920, ScreenMatchMode::MatchHeight);
    EXPECT_NEAR(root->ContentScaleFactor(), 2340.f / 1920.f, 1e-5);
    root->SetContentScaleFactor(1080, 1920, ScreenMatchMode::MatchWidth);
    EXPECT_NEAR(root->ContentScaleFactor(), 1.f, 1e-5);
}

// The design fits inside every window shape: its full height, and its own width in the middle
// of a wider screen. Full-screen elements follow a resize at once, and a filled page's
// backdrops reach the screen's sides.
using FitRectTest = UiTest;

TEST_F(FitRectTest, TheDesignFitsInsideEveryWindowShape) {
    struct Case {
        int w, h;
        Rect fit;  // in design pixels
    };
    const Case cases[] = {
        {540, 960, {0, 0, 1080, 1920}},           // 9:16
        {1080, 2400, {0, 0, 1080, 2400}},         // 9:20: taller, never narrower
        {1080, 2520, {0, 0, 1080, 2520}},         // 9:21
        {768, 1024, {180, 0, 1080, 1920}},        // a 3:4 tablet: the 3D view on both sides
        {1280, 720, {1166.667f, 0, 1080, 1920}},  // landscape desktop
    };
    GRoot* root = this->root();
    root->SetContentScaleFactor(1080, 1920);
    GComponentPtr page = Show("Geo", "Page");
    ASSERT_NE(page, nullptr);
    root->FitToScreen(page.get());
    for (const Case& c : cases) {
        const std::string shape = std::to_string(c.w) + "x" + std::to_string(c.h);
        root->SetScreenSize(Vec2(float(c.w), float(c.h)));
        const Rect fit = root->FitRect();
        ExpectNear({fit.x, fit.y}, {c.fit.x, c.fit.y}, shape);
        ExpectNear({fit.width, fit.height}, {c.fit.width, c.fit.height}, shape);
        // Laid out again at once: the page fills the rectangle, its parts follow it.
        ExpectNear(page->XY(), {fit.x, fit.y}, shape);
        ExpectNear(page->Size(), {fit.width, fit.height}, shape);
        const Rect start = page->GetChild("start")->GlobalBounds();
        EXPECT_GE(start.x, 0) << shape;
        EXPECT_LE(start.x + start.width, float(c.w) + 0.01f) << shape;
        EXPECT_LE(start.y + start.height, float(c.h) + 0.01f) << shape;
        ExpectNear(page->GetChild("start")->XY(), {230, fit.height - 300}, shape);
        // The backdrop spans the screen; a child that only stretches inside the page stays in it.
        GObject* sky = page->GetChild("sky");
        ExpectNear(sky->LocalToRoot({0, 0}), {0, 0}, shape);
        EXPECT_NEAR(sky->Width(), root->Width(), 1e-2) << shape;
        ExpectNear(page->GetChild("band")->LocalToRoot({0, 0}), {fit.x + 40, 500}, shape);
        EXPECT_NEAR(page->GetChild("band")->Width(), fit.width - 80, 1e-2) << shape;
    }
}

TEST(SafeInsets, TheRootTakesTheScreenLessTheInsets) {
    struct Case {
        SafeInsets insets;
        Vec2 origin, end;  // where the root's top left and bottom right lie on the screen
        float factor;
    };
    const Case cases[] = {
        {{0, 120, 0, 0}, {0, 120}, {1080, 1920}, 1800.f / 1920.f},    // a notch: the design fits the rest
        {{30, 90, 30, 60}, {30, 90}, {1050, 1860}, 1770.f / 1920.f},  // corners and bars all round
        {{-5, NAN, 0, 0}, {0, 0}, {1080, 1920}, 1.f},                 // nonsense reads as none
        {{0, 1900, 0, 40}, {0, 0}, {1080, 1920}, 1.f},                // nothing would be left: ignored
    };
    World world;
    GRoot* root = World::Current().Service<UIStage>().Root();
    root->SetScreenSize({1080, 1920});
    root->SetContentScaleFactor(1080, 1920);
    for (const Case& c : cases) {
        World::Current().Service<UIStage>().SetSafeInsets(c.insets);
        EXPECT_NEAR(root->ContentScaleFactor(), c.factor, 1e-5) << c.origin.y;
        ExpectNear(root->LocalToGlobal({0, 0}), c.origin, "origin");
        // The root reaches the bottom right of the safe part, not of the screen.
        ExpectNear(root->LocalToGlobal(root->Size()), c.end, "end");
    }
}

TEST(SafeInsets, NothingUnderTheNotchTakesATouch) {
    World world;
    GRoot* root = World::Current().Service<UIStage>().Root();
    root->SetScreenSize({1080, 1920});
    root->SetContentScaleFactor(1080, 1920);
    auto bar = std::make_shared<GObject>();
    bar->SetSize(1080, 100);  // a top bar at the design's top
    root->AddChild(bar);
    EXPECT_EQ(root->HitTestScreen({540, 50}), bar.get());
    World::Current().Service<UIStage>().SetSafeInsets({0, 120, 0, 0});
    EXPECT_EQ(root->HitTestScreen({540, 50}), root);
    EXPECT_EQ(root->HitTestScreen({540, 170}), bar.get());
}

class CoordinatesTest : public UiTest {
  protected:
    CoordinatesTest() {
        SetScreen(720, 1280);
        root()->SetContentScaleFactor(1080, 1920);  // 2/3
        frame = Show("Geo", "Frame");
        frame->SetXY(100, 200);
    }
    GObject* Child(const char* path) { return frame->GetChildByPath(path); }
    GComponentPtr frame;
};

TEST_F(CoordinatesTest, ElementRootAndScreenSpacesAgree) {
    GObject* dot = Child("box/dot");
    const float k = 2.f / 3.f;
    // dot at (100, 20) in box at (50, 50) in frame at (100, 200).
    ExpectNear(dot->LocalToRoot({0, 0}), {250, 270});
    // The root point (250, 270) times 2/3 is (166.67, 180) on the screen.
    ExpectNear(dot->LocalToGlobal({0, 0}), Vec2(250, 270) * k);
    ExpectNear(root()->LocalToGlobal({250, 270}), Vec2(250, 270) * k);
    ExpectNear(root()->GlobalToLocal(Vec2(250, 270) * k), {250, 270});
    ExpectNear(dot->RootToLocal({255, 275}), {5, 5});
    ExpectNear(dot->GlobalToLocal(Vec2(255, 275) * k), {5, 5});
    const Rect b = dot->GlobalBounds();
    ExpectNear({b.width, b.height}, Vec2(10, 10) * k);
}

TEST_F(CoordinatesTest, PivotScaleAndRotationTurnAboutThePivot) {
    // "spun": 100 x 50, its centre anchored at (300, 200), turned a quarter clockwise.
    GObject* spun = Child("spun");
    // The pivot lands at the anchor plus the frame's offset: (300 + 100, 200 + 200). With y
    // pointing down, a quarter turn clockwise takes the offset (50, 0) to (0, 50), and (0, -25) to
    // (25, 0).
    ExpectNear(spun->LocalToRoot({50, 25}), {400, 400}, "the pivot stays put");
    ExpectNear(spun->LocalToRoot({100, 25}), {400, 450}, "its right edge now points down");
    ExpectNear(spun->LocalToRoot({50, 0}), {425, 400}, "its top edge now faces right");
    spun->SetRotation(0);
    // Doubling about the centre at (400, 400) puts the top left corner at 400 - 2 * 50 = 300 and
    // 400 - 2 * 25 = 350.
    spun->SetScale(2, 2);
    ExpectNear(spun->LocalToRoot({0, 0}), {300, 350});
    // Round trips through every space.
    for (Vec2 p : {Vec2(0, 0), Vec2(13, 41), Vec2(100, 50)})
        ExpectNear(spun->GlobalToLocal(spun->LocalToGlobal(p)), p);
}

TEST_F(CoordinatesTest, ChangingThePivotKeepsTheBoxInPlace) {
    GObject* dot = Child("box/dot");
    const Vec2 before = dot->LocalToRoot({0, 0});
    dot->SetPivot(0.5f, 0.5f);
    ExpectNear(dot->LocalToRoot({0, 0}), before);
    // With the third argument set, the position names the pivot instead of the corner, so XY has
    // to grow by half of the 10 x 10 size for the box to stay put.
    dot->SetPivot(0.5f, 0.5f, true);
    ExpectNear(dot->LocalToRoot({0, 0}), before);
    ExpectNear(dot->XY(), {105, 25});
}

TEST_F(CoordinatesTest, EnginePointerPixelsCountFromTheBottomLeft) {
    GObject* dot = Child("box/dot");
    std::vector<Vec2> seen;
    dot->OnTouchBegin().Add(
        [&](EventContext& c) { seen.push_back(dot->GlobalToLocal(c.inputEvent.position)); });
    const Vec2 screen = dot->LocalToGlobal({5, 5});
    // The queue counts y upwards, so the UI's y is taken from the screen height. The listener has
    // its event once Frame() has run.
    world.Input().QueuePointerDown({screen.x, 1280 - screen.y});
    Frame();
    ASSERT_EQ(seen.size(), 1u);
    ExpectNear(seen[0], {5, 5});
}

TEST_F(CoordinatesTest, ChildrenFollowTheirParentsSize) {
    frame->SetSize(600, 500);  // 200 wider, 200 taller
    // The frame began at 400 x 300. ctr moves by half the growth, rb by all of it, and wide gains
    // the full 200 in width.
    ExpectNear(Child("ctr")->XY(), {250, 200});
    ExpectNear(Child("rb")->XY(), {550, 450});
    ExpectNear(Child("wide")->Size(), {580, 20});
    ExpectNear(Child("box")->XY(), {50, 50});
    // Shrinking past zero and growing back restores the layout.
    frame->SetSize(0, 300);
    // At a frame width of 0 wide would measure -20 and shows 0. Growing back from that 0 would
    // give 400, so the 380 below needs the unclamped value to be remembered.
    ExpectNear(Child("wide")->Size(), {0, 20});
    frame->SetSize(400, 300);
    ExpectNear(Child("wide")->Size(), {380, 20});
    ExpectNear(Child("ctr")->XY(), {150, 100});
}

TEST_F(CoordinatesTest, AnInstanceSizeOfANestedComponentAppliesItsRelations) {
    auto nest = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Geo", "Nest"));
    auto* inner = nest->GetChild("inner")->As<GComponent>();
    EXPECT_EQ(inner->ResourceName(), "Frame");
    EXPECT_EQ(inner->XY(), Vec2(10, 20));
    // This is 200 wider than Frame's own 400 x 300, so rb moves from x 350 to 550 and keeps its y.
    EXPECT_EQ(inner->Size(), Vec2(600, 300));
    ExpectNear(inner->GetChild("rb")->XY(), {550, 250});
}

}  // namespace
}  // namespace engine::ui::testing
