// The screen manager: one panel per class, its bus subscriptions, showing and hiding, and the
// UI's scale on screens of several sizes.
#include <gtest/gtest.h>

#include "engine/flow/event_bus.h"
#include "game/core/events.h"
#include "game/screens/ui_tip.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

// Stands in for a real screen and records what the manager does to it: how often it is built and
// disposed of, and which events reach it. The tests add, open, hide and close it by class, then
// compare its counters with the bus's handler counts and the root's child order. It borrows the
// layout of an existing component, since the manager needs a real one to build.
class CountingPanel : public UIPanel {
  public:
    // These two ids are the panel's whole subscription; an event outside the list must not reach
    // HandleEvent.
    std::vector<int32_t> EventList() override {
        return {int32_t(EventID::LoadScene), int32_t(EventID::GoldChange)};
    }
    void HandleEvent(int32_t key, const engine::EventArgs&) override { received.push_back(key); }
    // The count is taken before the component is handed on, as the move leaves c empty. The base
    // version still has to run for the panel to be set up.
    void OnInit(std::shared_ptr<engine::ui::GComponent> c) override {
        ++inits;
        UIPanel::OnInit(std::move(c));
    }
    void OnDispose() override { ++disposed; }
    std::vector<int32_t> received;
    int inits = 0, disposed = 0;
};

// Panels are kept by class, so a second one on screen needs a second type, even when both are
// built from the same component.
class OtherPanel : public UIPanel {};

using ManagerTest = ScreensTest;

TEST_F(ManagerTest, AddingAPanelTwiceMakesOnePanelWithOneSetOfSubscriptions) {
    UIManager* m = Manager();
    CountingPanel* first = m->AddPanel<CountingPanel>("UILoading");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m->AddPanel<CountingPanel>("TipBox"), first);  // a registered class ignores the name
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(first->UIObject->ResourceName(), "UILoading");
    // One handler after two adds shows that the second call did not subscribe the panel again.
    // With two, each event would be received twice.
    EXPECT_EQ(world_.Service<engine::EventBus>().HandlerCount(int32_t(EventID::LoadScene)), 1u);
    SendArgs(EventID::LoadScene, true);
    SendArgs(EventID::GoldChange);
    SendArgs(EventID::MatchPre);
    EXPECT_EQ(first->received,
              (std::vector<int32_t>{int32_t(EventID::LoadScene), int32_t(EventID::GoldChange)}));
    EXPECT_FALSE(first->IsShown());  // adding does not show
}

TEST_F(ManagerTest, OpeningAHiddenPanelShowsItWithoutBuildingItAgain) {
    UIManager* m = Manager();
    CountingPanel* panel = m->OpenPanel<CountingPanel>("UILoading");
    // The component's address is kept to show that reopening uses the same object tree and not an
    // equal copy.
    auto* object = panel->UIObject.get();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(m->HidePanel<CountingPanel>(), panel);
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(m->OpenPanel<CountingPanel>("UILoading"), panel);
    EXPECT_EQ(panel->UIObject.get(), object);
    EXPECT_EQ(panel->inits, 1);
    EXPECT_TRUE(panel->IsShown());
}

TEST_F(ManagerTest, TheLastPanelShownLiesOnTop) {
    UIManager* m = Manager();
    auto* a = m->OpenPanel<CountingPanel>("UILoading");
    auto* b = m->OpenPanel<OtherPanel>("UILoading");
    // The root draws its children in order, so the last child is the one on top.
    EXPECT_EQ(Root()->GetChildAt(Root()->NumChildren() - 1), b->UIObject.get());
    m->ShowPanel<CountingPanel>();
    EXPECT_EQ(Root()->GetChildAt(Root()->NumChildren() - 1), a->UIObject.get());
}

TEST_F(ManagerTest, AClassWithoutAPanelGetsNone) {
    UIManager* m = Manager();
    EXPECT_EQ(m->GetPanel<CountingPanel>(), nullptr);
    EXPECT_EQ(m->ShowPanel<CountingPanel>(), nullptr);
    EXPECT_EQ(m->HidePanel<CountingPanel>(), nullptr);
    EXPECT_EQ(m->ClosePanel<CountingPanel>(), nullptr);
    // A component name that the package lacks gives null and an error in the log that names it.
    EXPECT_EQ(m->AddPanel<CountingPanel>("NoSuchComponent"), nullptr);
    EXPECT_TRUE(log_.Contains(engine::LogKind::Error, "NoSuchComponent"));
}

TEST_F(ManagerTest, ClosingAPanelDisposesItAndALaterAddMakesANewOne) {
    UIManager* m = Manager();
    CountingPanel* panel = m->OpenPanel<CountingPanel>("UILoading");
    // Closing hands back shared ownership. Holding the pointer keeps the panel alive, so its
    // counters can still be read after the manager has let it go.
    std::shared_ptr<CountingPanel> closed = m->ClosePanel<CountingPanel>();
    ASSERT_EQ(closed.get(), panel);
    EXPECT_EQ(closed->disposed, 1);
    EXPECT_FALSE(closed->IsShown());
    EXPECT_EQ(m->GetPanel<CountingPanel>(), nullptr);
    // Off the bus too: nothing holds a closed panel for its handlers.
    EXPECT_EQ(world_.Service<engine::EventBus>().HandlerCount(int32_t(EventID::LoadScene)), 0u);
    CountingPanel* again = m->AddPanel<CountingPanel>("UILoading");
    EXPECT_NE(again, nullptr);
    // A count of 1 belongs to a fresh panel; the closed one, initialised again, would show 2.
    EXPECT_EQ(again->inits, 1);
    EXPECT_EQ(world_.Service<engine::EventBus>().HandlerCount(int32_t(EventID::LoadScene)), 1u);
}

TEST_F(ManagerTest, PanelsFillTheScreen) {
    UIManager* m = Manager(1080, 2340);
    CountingPanel* panel = m->OpenPanel<CountingPanel>("UILoading");
    EXPECT_EQ(panel->UIObject->Size(), engine::Vec2(1080, 2340));
    EXPECT_EQ(panel->UIObject->XY(), engine::Vec2(0, 0));
}

TEST_F(ManagerTest, SetResolutionScalesTheUiWithTheScreen) {
    struct Case {
        int w, h;
        float scale;
    };
    // The scale is the smaller of width / 1080 and height / 1920. For 1080 by 2340 these are 1 and
    // about 1.22, so the UI keeps scale 1 and the extra height is left for the panels to fill.
    for (const Case& c : {Case{720, 1280, 2.f / 3.f}, Case{1440, 2560, 4.f / 3.f}, Case{1080, 2340, 1.f}}) {
        Manager(c.w, c.h);
        EXPECT_NEAR(Root()->ContentScaleFactor(), c.scale, 1e-5) << c.w << "x" << c.h;
    }
}

TEST_F(ManagerTest, TheManagerLoadsThePackageWithItsDefaultFont) {
    // Start from a family that is neither the engine's default nor the game's.
    world_.Service<engine::ui::UIStage>().Config().defaultFont = "SomeOtherFont";
    // The package has to be absent at first, or finding it later would not show that the manager
    // loaded it.
    ASSERT_EQ(engine::ui::UIPackage::GetByName(UIManager::UIPACKNAME), nullptr);
    Manager();
    EXPECT_NE(engine::ui::UIPackage::GetByName(UIManager::UIPACKNAME), nullptr);
    engine::ui::UIConfig& config = world_.Service<engine::ui::UIStage>().Config();
    EXPECT_EQ(config.defaultFont, "PangMenZhengDao");
    EXPECT_EQ(config.ResolveFont(""), "PangMenZhengDao");
    EXPECT_NE(UIManager::Instance()->Tip(), nullptr);
}

TEST_F(ManagerTest, TheManagerAndItsPanelsOutliveSceneLoads) {
    // The reference turns false once its object is destroyed, so the check after the load can fail
    // cleanly where a raw pointer would dangle.
    engine::Ref<UIManager> m = Manager();
    CountingPanel* panel = m->AddPanel<CountingPanel>("UILoading");
    UITIp* tip = m->Tip();
    world_.Resources().AddTemplate("Empty", nlohmann::json::array());
    ASSERT_TRUE(world_.LoadScene("Empty"));
    // Destruction is deferred, so a frame has to pass before anything that went with the old scene
    // is really gone.
    RunFrames(1);
    ASSERT_TRUE(m) << "the manager went with the scene";
    EXPECT_EQ(UIManager::Instance(), m.Get());
    EXPECT_EQ(m->GetPanel<CountingPanel>(), panel);
    EXPECT_EQ(m->Tip(), tip);
    SendArgs(EventID::LoadScene, true);
    // A single entry shows that the panel is still subscribed after the load, and only once.
    EXPECT_EQ(panel->received, std::vector<int32_t>{int32_t(EventID::LoadScene)});
}

}  // namespace
}  // namespace game::testing
