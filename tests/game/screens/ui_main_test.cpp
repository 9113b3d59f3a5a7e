// The home screen: the level path of the current five levels, the gold, the buttons, and the
// pulse of the start button.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/resources.h"
#include "engine/flow/event_bus.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/texts.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/screens/ui_locator.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_skin.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

class UIMainTest : public ScreensTest {
  protected:
    UIMainTest() {
        world_.Resources().AddRoot(LEGRACE_GENERATED_DIR);  // the music and the click
        GameMgr::Instance()->InitData();
        Manager();
        home = UIManager::Instance()->OpenPanel<UIMain>("UIMain");
        world_.Service<engine::EventBus>().SetSendObserver(
            [this](int32_t id, const engine::EventArgs& args) { sends.emplace_back(id, args); });
    }
    engine::ui::GComponent* Node(int i) const {
        static const char* names[] = {"n25", "n26", "n27", "n28", "n29"};
        return home->levelNode->GetChild(names[i])->As<engine::ui::GComponent>();
    }
    int Look(int i) const { return Node(i)->GetController("c1")->SelectedIndex(); }
    std::string NodeText(int i) const { return Node(i)->GetChild("n5")->Text(); }
    engine::ui::Controller* Root(const char* name) const { return home->UIObject->GetController(name); }

    UIMain* home = nullptr;
    std::vector<std::pair<int32_t, engine::EventArgs>> sends;
};

TEST_F(UIMainTest, TheLevelPathShowsTheCurrentLevelAmongItsFive) {
    struct Case {
        int32_t level;
        std::array<int, 5> looks;
        int current;
    };
    // The current node is (level - 1) % 5: level 12 gives 11 % 5 = 1, so node 0 is passed, node 1
    // is current and the rest lie ahead.
    const Case cases[] = {
        {1, {0, 3, 3, 3, 2}, 0},  {3, {1, 1, 0, 3, 2}, 2},  {4, {1, 1, 1, 0, 2}, 3},
        {5, {1, 1, 1, 1, 0}, 4},  {6, {0, 3, 3, 3, 2}, 0},  // the path starts over
        {10, {1, 1, 1, 1, 0}, 4}, {12, {1, 0, 3, 3, 2}, 1},
    };
    for (const Case& c : cases) {
        GameMgr::Instance()->GetPlayerData().SetLevel(c.level);
        // The event goes out once the new level is stored, and the nodes are read only after it.
        SendArgs(EventID::LoadScene, true);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Look(i), c.looks[size_t(i)]) << "level " << c.level << " node " << i;
        EXPECT_EQ(NodeText(c.current), "关卡" + std::to_string(c.level)) << c.level;
    }
}

TEST_F(UIMainTest, TheLoadBringsTheStartButtonToTheFront) {
    engine::ui::GComponent& ui = *home->UIObject;
    // Putting the button at the bottom first makes the check below mean something; otherwise it
    // might already have been the last child.
    ui.SetChildIndex(home->startBtn, 0);
    SendArgs(EventID::LoadScene, true);
    EXPECT_EQ(ui.GetChildIndex(home->startBtn), ui.NumChildren() - 1);
    // The harness's start is the button, not the path's fifth node of the same name.
    const auto rect = LocateUiElement("UIMain/n29");
    ASSERT_TRUE(rect.has_value());
    EXPECT_TRUE(rect->reachable);
    const engine::ui::Rect button = home->startBtn->GlobalBounds();
    EXPECT_NEAR(rect->min.x, button.x, 1);
    EXPECT_NEAR(rect->min.y, button.y, 1);
}

TEST_F(UIMainTest, GoldReadsInUnits) {
    struct Case {
        int32_t gold;
        const char* text;
    };
    for (const Case& c : {Case{999, "999"}, Case{1500, "1.50K"}, Case{0, "0"}}) {
        // ChangeGold replaces the total rather than adding to it: 1500 after 999 reads 1.50K, not
        // 2.50K.
        GameMgr::Instance()->ChangeGold(c.gold);
        EXPECT_EQ(home->goldLabel->Text(), c.text) << c.gold;
    }
}

TEST_F(UIMainTest, StartAsksForAMatch) {
    home->startBtn->FireClick();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].first, int32_t(EventID::MatchPre));
    EXPECT_TRUE(sends[0].second.Empty());
}

TEST_F(UIMainTest, TheShopButtonSwapsTheHomeScreenForTheShop) {
    home->shopBtn->FireClick();
    EXPECT_FALSE(home->IsShown());
    UISkin* shop = UIManager::Instance()->GetPanel<UISkin>();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsShown());
}

// Music and effects have a switch each; both are saved with the progress at once.
TEST_F(UIMainTest, TheMusicAndSoundSwitchesEachTurnTheirOwnPartOffAndOnAgain) {
    AudioManager* audio = AudioManager::Instance();
    const PlayerData& data = GameMgr::Instance()->GetPlayerData();
    ASSERT_EQ(Root("musicC1")->SelectedIndex(), 1);
    ASSERT_EQ(Root("soundC1")->SelectedIndex(), 1);
    EXPECT_EQ(audio->MusicName(), Consts::AS_HomeMusic) << "the home screen plays its loop";
    EXPECT_TRUE(audio->MusicPlaying());

    home->musicBtn->FireClick();
    EXPECT_EQ(Root("musicC1")->SelectedIndex(), 0);
    EXPECT_EQ(home->musicBtn->Title(), "关");
    EXPECT_FALSE(audio->MusicPlaying());
    EXPECT_EQ(audio->Volume, 1) << "the effects keep their switch";
    EXPECT_FALSE(data.MusicOn());
    EXPECT_NE(SaveFileText().find("\"Music\":false"), std::string::npos) << SaveFileText();

    home->soundBtn->FireClick();
    EXPECT_EQ(Root("soundC1")->SelectedIndex(), 0);
    EXPECT_EQ(audio->Volume, 0);
    EXPECT_NE(SaveFileText().find("\"Sound\":false"), std::string::npos) << SaveFileText();

    home->musicBtn->FireClick();
    home->soundBtn->FireClick();
    EXPECT_TRUE(audio->MusicPlaying());
    EXPECT_EQ(home->musicBtn->Title(), "开");
    EXPECT_EQ(audio->Volume, 1);
    EXPECT_EQ(SaveFileText().find("\"Music\""), std::string::npos) << "an on switch is the default";
}

// The language button switches every screen's texts, the ones the code wrote included, and the
// choice is saved; switching back restores the design's own texts.
TEST_F(UIMainTest, TheLanguageButtonSwitchesEveryTextAndIsSaved) {
    GameMgr::Instance()->GetPlayerData().SetLevel(7);
    SendArgs(EventID::LoadScene, true);
    ASSERT_EQ(home->startBtn->Title(), "开始游戏");
    home->langBtn->FireClick();
    EXPECT_EQ(CurrentTexts().Current(), Language::English);
    EXPECT_EQ(home->startBtn->Title(), "PLAY");
    EXPECT_EQ(home->shopBtn->Title(), "Shop");
    EXPECT_EQ(NodeText(1), "Level 7");
    EXPECT_EQ(home->langBtn->Title(), "English");
    EXPECT_EQ(home->musicBtn->Title(), "On");
    EXPECT_NE(SaveFileText().find("\"Language\":\"en\""), std::string::npos) << SaveFileText();
    home->langBtn->FireClick();
    EXPECT_EQ(home->startBtn->Title(), "开始游戏");
    EXPECT_EQ(NodeText(1), "关卡7");
    EXPECT_EQ(home->langBtn->Title(), "中文");
    EXPECT_NE(SaveFileText().find("\"Language\":\"zh\""), std::string::npos) << SaveFileText();
}

TEST_F(UIMainTest, SettingsOpenAndCloseTheirArea) {
    // The music button lies in the settings area, so its visibility follows page 1 of the panel's
    // c1 controller.
    EXPECT_FALSE(home->musicBtn->InternalVisible());
    home->settingBtn->FireClick();
    EXPECT_EQ(Root("c1")->SelectedIndex(), 1);
    EXPECT_TRUE(home->musicBtn->InternalVisible());
    home->settingBtn->FireClick();
    EXPECT_EQ(Root("c1")->SelectedIndex(), 0);
    EXPECT_FALSE(home->musicBtn->InternalVisible());
}

TEST_F(UIMainTest, TheStartButtonPulsesAboutItsCentre) {
    const engine::ui::Rect before = home->startBtn->GlobalBounds();
    // The starting values lie on the far side of what is sought: 2 is above the peak of 1.2, so
    // the first frame's scale replaces it.
    float largest = 1, smallest = 2;
    for (int i = 0; i < 90; ++i) {  // 1.5 s: up, down, up
        RunFrames(1);
        largest = std::max(largest, home->startBtn->Scale().x);
        smallest = std::min(smallest, home->startBtn->Scale().x);
    }
    EXPECT_NEAR(largest, 1.2f, 0.01f);
    EXPECT_NEAR(smallest, 1.0f, 0.05f);
    const engine::ui::Rect now = home->startBtn->GlobalBounds();
    // Scaling moves the corners of the bounds, so only the centre can be compared. It must stay
    // put whatever the scale is on the last frame.
    EXPECT_NEAR(now.x + now.width / 2, before.x + before.width / 2, 0.5f);
    EXPECT_NEAR(now.y + now.height / 2, before.y + before.height / 2, 0.5f);
}

}  // namespace
}  // namespace game::testing
