// What moves on its own: transitions, property tweens, progress bars and movie clips. They
// follow real time, so the game's slow motion does not slow the UI.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

class AnimationTest : public UiTest {
  protected:
    AnimationTest() {
        world.Time().SetTimeScale(0.4f);
        host = std::make_shared<GComponent>();
        host->SetSize(100, 100);
        dot = std::make_shared<GGraph>();
        dot->SetName("dot");
        host->AddChild(dot);
        root()->AddChild(host);
    }
    Transition* Bounce() {
        Transition* t = host->AddTransition("t3");
        TransitionTrack move{
            "dot", TransitionProperty::XY, {{0, {0, 0}, Ease::Linear}, {1, {100, 40}, Ease::Linear}}};
        TransitionTrack fade{
            "", TransitionProperty::Alpha, {{0.5, {1}, Ease::Linear}, {1, {0}, Ease::Linear}}};
        t->AddTrack(move);
        t->AddTrack(fade);
        return t;
    }
    GComponentPtr host;
    std::shared_ptr<GGraph> dot;
};

TEST_F(AnimationTest, ATransitionPlaysItsKeyframesOnceAndThenCompletes) {
    Transition* t = Bounce();
    int done = 0;
    t->Play([&] { ++done; });
    Frames(0.5);
    EXPECT_NEAR(dot->X(), 50, 2);
    EXPECT_NEAR(dot->Y(), 20, 1);
    EXPECT_FLOAT_EQ(host->Alpha(), 1);  // its first key holds until its time comes
    EXPECT_TRUE(t->Playing());
    Frames(0.25);
    EXPECT_NEAR(host->Alpha(), 0.5f, 0.05f);
    Frames(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t->Playing());
    EXPECT_EQ(dot->XY(), Vec2(100, 40));
    Frames(1);
    EXPECT_EQ(done, 1);
}

// A playing transition follows its target by name: a child swapped for another of the same
// name mid-run is the one that moves on, and the one taken away stays where it was left.
TEST_F(AnimationTest, ATransitionMovesTheChildNowCarryingItsTargetsName) {
    Transition* t = Bounce();
    t->Play();
    Frames(0.25);
    const Vec2 left = dot->XY();
    dot->RemoveFromParent();
    auto next = std::make_shared<GGraph>();
    next->SetName("dot");
    host->AddChild(next);
    Frames(0.25);
    EXPECT_EQ(dot->XY(), left);
    EXPECT_NEAR(next->X(), 50, 2);

    // Put back, the first is the child of that name again.
    next->RemoveFromParent();
    host->AddChild(dot);
    Frames(0.25);
    EXPECT_NEAR(dot->X(), 75, 2);
}

TEST_F(AnimationTest, ARepeatingTransitionRunsUntilStopped) {
    Transition* t = Bounce();
    int done = 0;
    t->Play([&] { ++done; }, Transition::kForever);
    Frames(2.5);
    EXPECT_TRUE(t->Playing());
    EXPECT_NEAR(dot->X(), 50, 3);  // halfway through its third run
    t->Stop(true);
    EXPECT_EQ(dot->XY(), Vec2(100, 40));
    Frames(1);
    EXPECT_EQ(dot->XY(), Vec2(100, 40));
    EXPECT_EQ(done, 0);

    t->Play([&] { ++done; }, 3);
    Frames(3.1);
    EXPECT_EQ(done, 1);
}

TEST_F(AnimationTest, ATransitionEndsWithItsComponent) {
    Transition* t = Bounce();
    bool done = false;
    t->Play([&] { done = true; });
    host->RemoveFromParent();
    host.reset();
    Frames(1.5);
    EXPECT_FALSE(done);
    EXPECT_EQ(dot->XY().x < 100, true);
}

TEST_F(AnimationTest, ALayoutsTransitionStartsItselfAndRepeatsAsItSays) {
    const nlohmann::json off = {{"time", 0.5}, {"value", false}}, hold = {{"time", 1}, {"value", false}};
    UIPackage::AddPackage(
        "Blink",
        {{"Lamp",
          {{"size", {100, 100}},
           {"children", {{{"name", "lamp"}, {"kind", "graph"}, {"size", {10, 10}}}}},
           {"transitions",
            {{{"name", "blink"},
              {"autoPlay", true},
              {"times", Transition::kForever},
              {"tracks",
               {{{"target", "lamp"},
                 {"type", "visible"},
                 {"keys", {{{"time", 0}, {"value", true}}, off, hold}}},
                {{"target", "lamp"}, {"type", "spin"}, {"keys", {{{"time", 0}, {"value", 1}}}}},
                {{"target", "ghost"}, {"type", "alpha"}, {"keys", {{{"time", 0}, {"value", 1}}}}}}}}}}}}});
    auto lamp = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Blink", "Lamp"));
    ASSERT_TRUE(lamp);
    Transition* blink = lamp->GetTransition("blink");
    ASSERT_NE(blink, nullptr);
    EXPECT_TRUE(blink->Playing());
    EXPECT_EQ(blink->Tracks().size(), 2u);  // the unknown property is dropped, the missing child kept
    EXPECT_TRUE(log.Contains(LogKind::Warning, "spin"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "ghost"));
    GObject* bulb = lamp->GetChild("lamp");
    const struct {
        double until;
        bool shown;
    } steps[] = {{0.25, true}, {0.75, false}, {1.25, true}};  // the last in a second run
    double at = 0;
    for (const auto& s : steps) {
        Frames(s.until - at);
        at = s.until;
        EXPECT_EQ(bulb->Visible(), s.shown) << "at " << s.until << " s";
    }
    EXPECT_TRUE(blink->Playing());
}

TEST_F(AnimationTest, PropertyTweensEaseOutOnRealTimeAndReplaceEachOther) {
    bool done = false;
    dot->TweenScale({3, 3}, 1).OnComplete([&] { done = true; });
    Frames(0.5);
    // Quadratic ease-out: three quarters of the way at half time.
    EXPECT_NEAR(dot->Scale().x, 1 + 2 * 0.75f, 0.05f);
    dot->TweenScale({1, 1}, 0.5);
    Frames(0.6);
    EXPECT_FALSE(done);  // the first tween was replaced before it completed
    EXPECT_EQ(dot->Scale(), Vec2(1, 1));
}

TEST_F(AnimationTest, AProgressBarShowsItsValueAndTweensToANewOne) {
    UIPackage::AddPackage("Bar", {{"Bar",
                                   {{"kind", "progressBar"},
                                    {"size", {200, 20}},
                                    {"progressBar", {{"min", 0}, {"max", 200}}},
                                    {"children",
                                     {{{"name", "bar"}, {"kind", "graph"}, {"size", {200, 20}}},
                                      {{"name", "title"}, {"kind", "text"}, {"size", {200, 20}}}}}}}});
    auto bar = std::dynamic_pointer_cast<GProgressBar>(UIPackage::CreateObject("Bar", "Bar"));
    ASSERT_TRUE(bar);
    GObject* fill = bar->GetChild("bar");
    EXPECT_EQ(fill->Width(), 0);
    bar->SetValue(50);
    EXPECT_EQ(fill->Width(), 50);
    EXPECT_EQ(bar->GetChild("title")->Text(), "25%");
    bar->SetValue(-10);  // kept as it is, shown clamped
    EXPECT_EQ(bar->Value(), -10);
    EXPECT_EQ(fill->Width(), 0);

    bar->SetValue(0);
    TweenHandle tween = bar->TweenValue(200, 1.5);
    Frames(0.75);
    EXPECT_NEAR(bar->Value(), 150, 3);
    EXPECT_TRUE(tween.Active());
    Frames(0.8);
    EXPECT_FALSE(tween.Active());
    EXPECT_EQ(bar->Value(), 200);
    EXPECT_EQ(fill->Width(), 200);

    tween = bar->TweenValue(0, 1);
    Frames(0.2);
    bar->SetValue(100);  // setting a value stops the tween
    Frames(1);
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_FALSE(tween.Active());
}

TEST_F(AnimationTest, AMovieClipPlaysItsRunsThenStopsAndSaysSo) {
    auto clip = std::make_shared<GMovieClip>();
    clip->frames = {"f0", "f1", "f2", "f3"};
    clip->interval = 0.1;
    host->AddChild(clip);
    int ends = 0;
    clip->OnPlayEnd().Add([&](EventContext&) { ++ends; });

    Frames(0.35);  // loops by default
    EXPECT_EQ(clip->Frame(), 3);
    Frames(0.1);
    EXPECT_EQ(clip->Frame(), 0);

    clip->SetPlaySettings(0, -1, 2, 1);  // twice through, then rest on frame 1
    Frames(0.35);
    EXPECT_EQ(clip->Frame(), 3);
    EXPECT_TRUE(clip->Playing());
    Frames(0.4);
    EXPECT_FALSE(clip->Playing());
    EXPECT_EQ(clip->Frame(), 1);
    EXPECT_EQ(ends, 1);
    Frames(0.5);
    EXPECT_EQ(clip->Frame(), 1);

    // Off the screen it does not advance.
    clip->SetPlaySettings();
    clip->SetPlaying(true);
    clip->SetVisible(false);
    Frames(0.25);
    EXPECT_EQ(clip->Frame(), 0);
}

// An element that counts its frames and may change its parent's children while it advances.
class Ticker : public GObject {
  public:
    Ticker() { MarkAsAdvancing(); }
    void Advance(double) override {
        ++ticks;
        if (during) std::exchange(during, nullptr)();
    }
    int ticks = 0;
    std::function<void()> during;
};

// A frame advances the children there were when it began, each once, whatever a child's
// animation does to the list on the way; what it adds waits for the next frame.
TEST_F(AnimationTest, AChildChangingItsSiblingsWhileAdvancingLeavesTheFramesWalkWhole) {
    struct Case {
        const char* what;
        std::function<void(GComponent&, std::vector<std::shared_ptr<Ticker>>&)> change;
    };
    const Case cases[] = {
        {"removes itself", [](GComponent&, auto& t) { t[1]->RemoveFromParent(); }},
        {"removes the one after it", [](GComponent&, auto& t) { t[2]->RemoveFromParent(); }},
        {"removes the one before it", [](GComponent&, auto& t) { t[0]->RemoveFromParent(); }},
        {"moves itself to the front", [](GComponent& p, auto& t) { p.SetChildIndex(t[1].get(), 0); }},
        {"clears the list", [](GComponent& p, auto&) { p.RemoveChildren(); }},
        {"adds a child in front",
         [](GComponent& p, auto& t) { p.AddChildAt(t.emplace_back(std::make_shared<Ticker>()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = std::make_shared<GComponent>();
        std::vector<std::shared_ptr<Ticker>> tickers;
        for (int i = 0; i < 3; ++i)
            parent->AddChild(tickers.emplace_back(std::make_shared<Ticker>()));
        tickers[1]->during = [&] { c.change(*parent, tickers); };
        parent->Advance(kFrame);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(tickers[i]->ticks, 1) << "child " << i;
        for (size_t i = 3; i < tickers.size(); ++i)
            EXPECT_EQ(tickers[i]->ticks, 0) << "child " << i;

        // The next frame walks the list as it is now.
        std::vector<int> before;
        for (const auto& t : tickers)
            before.push_back(t->ticks);
        parent->Advance(kFrame);
        for (size_t i = 0; i < tickers.size(); ++i)
            EXPECT_EQ(tickers[i]->ticks, before[i] + (tickers[i]->Parent() == parent.get() ? 1 : 0))
                << "child " << i;
    }
}

}  // namespace
}  // namespace engine::ui::testing
