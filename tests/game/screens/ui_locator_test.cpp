// Where the harness finds UI elements on the screen, and what it reports of the screens.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/ui/g_graph.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_locator.h"
#include "game/screens/ui_tip.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

using LocatorTest = ScreensTest;

TEST_F(LocatorTest, FindsAPanelsChildInScreenPixels) {
    Manager(720, 1280)->OpenPanel<UILoading>("UILoading");
    auto rect = LocateUiElement("UILoading/n5");
    ASSERT_TRUE(rect);
    const float k = 2.f / 3.f;
    EXPECT_NEAR(rect->min.x, 130 * k, 0.01);
    EXPECT_NEAR(rect->min.y, 1650 * k, 0.01);
    EXPECT_NEAR(rect->size.x, 820 * k, 0.01);
    EXPECT_NEAR(rect->size.y, 76 * k, 0.01);
    EXPECT_TRUE(rect->reachable);
    EXPECT_TRUE(LocateUiElement("UILoading"));
    EXPECT_FALSE(LocateUiElement("UILoading/n99"));
    EXPECT_FALSE(LocateUiElement("UIMain/n29"));
}

TEST_F(LocatorTest, AHiddenOrCoveredElementIsFoundButNotReachable) {
    UIManager* m = Manager();
    m->OpenPanel<UILoading>("UILoading");
    m->HidePanel<UILoading>();
    auto hidden = LocateUiElement("UILoading/n5");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->reachable);
    EXPECT_NEAR(hidden->min.y, 1650, 0.01);  // still where it would show

    m->ShowPanel<UILoading>();
    auto modal = std::make_shared<engine::ui::Window>();
    auto cover = std::make_shared<engine::ui::GComponent>();
    cover->SetSize(10, 10);
    modal->SetContentPane(cover);
    modal->SetModal(true);
    modal->Show();
    EXPECT_FALSE(LocateUiElement("UILoading/n5")->reachable);
}

TEST_F(LocatorTest, FindsAWindowByItsContentOnceItIsBuilt) {
    Manager();
    EXPECT_FALSE(LocateUiElement("TipBox/n1"));
    UIManager::ShowTip("hello", 1);
    RunSeconds(0.4);
    auto rect = LocateUiElement("TipBox/n1");
    ASSERT_TRUE(rect);
    EXPECT_GT(rect->size.x, 0);
}

// The bot's watch keeps what it found only while nothing under the root has changed: a panel
// opened later, a child swapped for another of the same name, a renamed child, a window built
// later are each seen on the next look.
TEST_F(LocatorTest, AWatchSeesEveryChangeOfWhatItsPathNames) {
    UIManager* m = Manager();
    UiElementWatch watch("UILoading/n5");
    UiElementWatch tip("TipBox/n1");
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(tip.Get(), nullptr);

    m->OpenPanel<UILoading>("UILoading");
    engine::ui::GObject* first = watch.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, FindUiElement("UILoading/n5"));
    EXPECT_EQ(watch.Get(), first);

    engine::ui::GComponent* parent = first->Parent();
    auto swapped = std::make_shared<engine::ui::GGraph>();
    swapped->SetName("n5");
    first->RemoveFromParent();
    parent->AddChildAt(swapped, 0);
    EXPECT_EQ(watch.Get(), swapped.get());

    swapped->SetName("gone");
    EXPECT_EQ(watch.Get(), nullptr);
    parent->GetChildAt(parent->NumChildren() - 1)->SetName("n5");
    EXPECT_EQ(watch.Get(), parent->GetChildAt(parent->NumChildren() - 1));

    UIManager::ShowTip("hello", 1);
    RunSeconds(0.4);
    EXPECT_NE(tip.Get(), nullptr);
    EXPECT_EQ(tip.Get(), FindUiElement("TipBox/n1"));
}

TEST_F(LocatorTest, TheStateDumpListsPanelsAndWindows) {
    nlohmann::json empty;
    DumpScreenState(empty);
    EXPECT_FALSE(empty.contains("panels"));  // the screens do not exist yet: nothing is made

    UIManager* m = Manager();
    m->OpenPanel<UILoading>("UILoading");
    UIManager::ShowTip("x", 1);
    nlohmann::json state;
    DumpScreenState(state);
    EXPECT_EQ(state["panels"], (nlohmann::json{{"UILoading", true}}));
    EXPECT_EQ(state["windows"], (nlohmann::json{{"TipBox", true}}));
    m->HidePanel<UILoading>();
    RunSeconds(1.5);
    DumpScreenState(state);
    EXPECT_EQ(state["panels"]["UILoading"], false);
    EXPECT_EQ(state["windows"]["TipBox"], false);
}

}  // namespace
}  // namespace game::testing
