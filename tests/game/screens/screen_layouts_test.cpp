// The layouts of the level loop's screens hold every child, controller and transition their
// code reaches: building them all says nothing in the log.
#include <gtest/gtest.h>

#include "engine/ui/g_text_field.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_reward.h"
#include "tests/game/screens/race_screen_fixture.h"

namespace game::testing {
namespace {

using ScreenLayoutsTest = RaceScreenTest;

TEST_F(ScreenLayoutsTest, EveryScreenAndWindowBuildsWithoutAComplaint) {
    UIManager* screens = UIManager::Instance();
    ASSERT_NE(screens->OpenPanel<UIMain>("UIMain"), nullptr);
    UIReward* reward = screens->OpenPanel<UIReward>("UIReward");
    ASSERT_NE(reward, nullptr);
    for (int32_t which : {1, 3, 4})
        reward->Show(engine::MakeArgs(which));
    Send(EventID::MatchPre);
    RunSeconds(6);
    ASSERT_NE(game->finger->GetTransition("t3"), nullptr);
    auto plate = screens->CreateUI(UIManager::UIPACKNAME, "HeadBar");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->GetChild("n1"), nullptr);
    EXPECT_NE(plate->GetChild("n1")->As<engine::ui::GTextField>(), nullptr);
    for (const auto& m : log_.messages)
        EXPECT_TRUE(m.kind == engine::LogKind::Log) << m.text;
}

}  // namespace
}  // namespace game::testing
