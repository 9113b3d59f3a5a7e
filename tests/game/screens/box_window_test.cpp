// The chest window and the new-skin window: taps against the draining bar, what a chest holds
// on which level, the claim with or without an advert, the close button that only an untouched
// chest offers, and a gained skin announced with its model. The level-5 chest is also played
// through the game's own commands, from the settlement to the payout.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/flow/event_bus.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_movie_clip.h"
#include "engine/ui/g_progress_bar.h"
#include "engine/ui/g_text_field.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/screens/ui_locator.h"
#include "game/screens/ui_reward.h"
#include "game/screens/ui_skin.h"
#include "game/services/sdk_manager.h"
#include "game/services/test_host.h"
#include "tests/game/flow/commands/flow_fixture.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

bool Holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Names the template that the held model was built from. The result is empty when the holder has
// no model or the model has no template, so comparing it with a skin name also proves that a model
// is there.
std::string Shown(engine::ui::GoWrapper& holder) {
    engine::SceneObject* model = holder.WrapTarget();
    return model && model->SourceTemplate() ? model->SourceTemplate()->name : "";
}

class BoxWindowTest : public ScreensTest {
  protected:
    BoxWindowTest() {
        GameMgr::Instance()->InitData();
        Manager();
        reward = UIManager::Instance()->AddPanel<UIReward>("UIReward");
        box = reward->boxWindow();
        // Records each event sent from here on with its arguments, in order. The tests count and
        // inspect this list instead of subscribing to single events.
        world_.Service<engine::EventBus>().SetSendObserver(
            [this](int32_t id, const engine::EventArgs& args) { sends.emplace_back(id, args); });
    }
    // A phone whose advert switch is on; its rewarded videos wait to be reported.
    void OnPhone() {
        host = std::make_shared<TestHost>(world_);
        // The answer and the host are in place before the SDKManager is created, so it finds them
        // whenever it first asks.
        host->Answer("isShowAdButton", true);
        world_.Service<HostActivity>().Set(host);
        world_.CreateObject("SDKManager")->AddComponent<SDKManager>();
    }
    // The level is set before Show because it decides what the chest holds. The record is cleared
    // afterwards, so the counts cover what happens after the chest has appeared.
    void ShowChest(int32_t level) {
        GameMgr::Instance()->GetPlayerData().SetLevel(level);
        box->Show();
        sends.clear();
    }
    // No frame passes between these taps, so the bar has no chance to drain.
    void Taps(int n) {
        for (int i = 0; i < n; ++i)
            box->openBtn->FireClick();
    }
    // Page 0 is the closed chest, 1 an open one with gold and 2 an open one with a skin.
    int State() const { return box->ContentPane()->GetController("c1")->SelectedIndex(); }
    size_t Sent(EventID id) const {
        return size_t(std::count_if(sends.begin(), sends.end(),
                                    [id](const auto& s) { return s.first == int32_t(id); }));
    }

    UIReward* reward = nullptr;
    BoxWindow* box = nullptr;
    std::shared_ptr<TestHost> host;
    std::vector<std::pair<int32_t, engine::EventArgs>> sends;
};

TEST_F(BoxWindowTest, FifteenQuickTapsOpenTheChestAndTheDrainBetweenTapsAsksForMore) {
    ShowChest(5);
    EXPECT_TRUE(box->Modal());
    EXPECT_TRUE(box->finger->Visible());
    ASSERT_NE(box->finger->GetTransition("t3"), nullptr);
    EXPECT_TRUE(box->finger->GetTransition("t3")->Playing());
    // A tap adds 5 to the bar: fourteen bring it to 70, which is not enough, and the fifteenth to
    // 75, which opens the chest.
    Taps(14);
    EXPECT_EQ(State(), 0);
    EXPECT_FALSE(box->finger->Visible());
    Taps(1);
    EXPECT_EQ(State(), 1);
    EXPECT_TRUE(box->boxClip->Playing());

    // Again, with a frame of drain between taps: fifteen no longer do.
    box->HideImmediately();
    ShowChest(5);
    int taps = 0;
    // The limit of 40 ends the loop if the chest fails to open, and the count below then reports
    // it.
    while (State() == 0 && taps < 40) {
        Taps(1);
        ++taps;
        RunFrames(2);
    }
    // Fifteen taps with two frames after each fall short of the 75 that fifteen quick ones reach,
    // and one more tap makes up for the loss.
    EXPECT_EQ(taps, 16);
    RunSeconds(1);
    EXPECT_FALSE(box->boxClip->Playing());
    // Frames count from 0, so the last one is FrameCount() - 1. The clip must stop there and not
    // loop back to the closed chest.
    EXPECT_EQ(box->boxClip->Frame(), box->boxClip->FrameCount() - 1) << "the open chest stays open";
}

// What the player can see and touch in each state; the bot and a finger rely on it.
TEST_F(BoxWindowTest, AClosedChestOffersOnlyItselfAndAnOpenOneOnlyTheClaimAndLeave) {
    ShowChest(5);
    struct Case {
        int page;
        const char* shown;  // of chest n33, hint n24, bar n18, claim n27, leave n29, gold n35, model n39
    };
    const char* names[] = {"n33", "n24", "n18", "n27", "n29", "n35", "n39"};
    for (const Case& c : {Case{0, "1110000"}, Case{1, "0001110"}, Case{2, "0001101"}}) {
        // The page is set directly, without taps, so this checks the layout's own visibility
        // rules. Character i of the pattern belongs to names[i]; on page 2, "0001101" means claim,
        // leave and model.
        box->ContentPane()->GetController("c1")->SetSelectedIndex(c.page);
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(box->ContentPane()->GetChild(names[i])->InternalVisible(), c.shown[i] == '1')
                << "page " << c.page << ", " << names[i];
    }
}

TEST_F(BoxWindowTest, TheBarDrainsATenthEveryFrameDownToNothingAndANewShowStartsEmpty) {
    ShowChest(5);
    RunFrames(30);
    EXPECT_EQ(box->bar->Value(), 0) << "nothing drains before the first tap";
    Taps(2);
    RunFrames(10);
    // Two taps give 10. The loss is a fixed amount per frame and not a share of what is left, so
    // ten frames take off ten times kDrainPerFrame.
    EXPECT_NEAR(box->bar->Value(), 10 - 10 * BoxWindow::kDrainPerFrame, 0.15);
    // This lasts longer than the remaining value does, so it also shows that the bar stops at 0
    // and does not go negative.
    RunSeconds(2.5);
    EXPECT_EQ(box->bar->Value(), 0);

    Taps(4);
    // Hides the chest with four taps' worth still in the bar. The next show must forget it: one
    // tap then reads 5, where a leftover would add up to 25.
    box->HideImmediately();
    ShowChest(5);
    EXPECT_EQ(box->bar->Value(), 0);
    EXPECT_EQ(State(), 0);
    EXPECT_TRUE(box->finger->Visible());
    Taps(1);
    EXPECT_EQ(box->bar->Value(), 5);
}

TEST_F(BoxWindowTest, AChestHoldsGoldOrOneOfItsLevelsSkins) {
    struct Case {
        int32_t level;
        std::vector<std::string> skins;  // none: gold
    };
    const Case cases[] = {{5, {}}, {15, {}}, {10, {"WG", "Rabbit", "fish"}}, {30, {"ZSJ", "ZXC", "GJC"}}};
    for (const Case& c : cases) {
        for (int show = 0; show < 30; ++show) {
            PlayerData& data = GameMgr::Instance()->GetPlayerData();
            data.SkinList() = {"PIG"};
            GameMgr::Instance()->RushGold = 30;
            ShowChest(c.level);
            Taps(15);
            if (c.skins.empty()) {
                const int32_t gold = GameMgr::Instance()->BoxGoldNum;
                EXPECT_TRUE((gold >= 200 && gold <= 499) || (gold >= 700 && gold <= 999)) << gold;
                EXPECT_EQ(State(), 1) << c.level;
                // What the double claim pays (the race gained nothing here), and what leaving gives up.
                EXPECT_EQ(box->goldTextField->Text(), std::to_string(gold * 2 + 30 * 2));
                EXPECT_EQ(box->exitBtn->Title(), "放弃" + std::to_string(gold * 2 + 60) + "金币");
                EXPECT_EQ(box->multiBtn->Title(), "领取") << "no advert switch off a phone";
                EXPECT_EQ(data.SkinList().size(), 1u);
            } else {
                EXPECT_EQ(State(), 2) << c.level;
                ASSERT_EQ(data.SkinList().size(), 2u) << c.level;
                EXPECT_TRUE(Holds(c.skins, data.SkinList()[1])) << data.SkinList()[1];
                EXPECT_EQ(Shown(*box->goWrapper), data.SkinList()[1]);
                EXPECT_FALSE(reward->getSKinWindow()->IsShowing()) << "the chest shows the skin itself";
            }
            box->HideImmediately();
        }
    }
}

// The odds behind a gold chest, over many openings on a seeded generator: one in five holds
// 200 to 499, the others 700 to 999, both bands drawn across their whole width.
TEST_F(BoxWindowTest, OneGoldChestInFiveHoldsTheSmallerSum) {
    world_.Random().Seed(20270104);
    ShowChest(5);
    Taps(15);
    ASSERT_EQ(State(), 1);
    constexpr int kOpenings = 4000;
    int small = 0, lowest = 1000, highest = 0, smallLowest = 1000, smallHighest = 0;
    for (int i = 0; i < kOpenings; ++i) {
        box->OpenBox();  // every tap on an open chest draws again
        const int32_t gold = GameMgr::Instance()->BoxGoldNum;
        ASSERT_TRUE((gold >= 200 && gold <= 499) || (gold >= 700 && gold <= 999)) << gold;
        lowest = std::min(lowest, gold);
        highest = std::max(highest, gold);
        if (gold <= 499) {
            ++small;
            smallLowest = std::min(smallLowest, gold);
            smallHighest = std::max(smallHighest, gold);
        }
    }
    EXPECT_NEAR(double(small) / kOpenings, 0.2, 0.025);  // about four standard deviations
    EXPECT_EQ(lowest, 200);
    EXPECT_EQ(smallHighest, 499);
    EXPECT_LE(smallLowest, 201);
    EXPECT_EQ(highest, 999);
}

// Every skin of a skin chest can come out of it, owned already or not.
TEST_F(BoxWindowTest, EverySkinOfASkinChestCanComeOutOfIt) {
    world_.Random().Seed(7);
    for (const auto& [level, skins] :
         {std::pair<int32_t, std::vector<std::string>>{10, {"WG", "Rabbit", "fish"}},
          {30, {"ZSJ", "ZXC", "GJC"}}}) {
        SCOPED_TRACE(level);
        GameMgr::Instance()->GetPlayerData().SkinList() = {"PIG"};
        ShowChest(level);
        Taps(15);
        std::set<std::string> out;
        for (int i = 0; i < 60; ++i) {
            box->OpenBox();
            out.insert(Shown(*box->goWrapper));
        }
        EXPECT_EQ(out, std::set<std::string>(skins.begin(), skins.end()));
        for (const std::string& skin : skins)
            EXPECT_TRUE(Holds(GameMgr::Instance()->GetPlayerData().SkinList(), skin)) << skin;
        box->HideImmediately();
    }
}

TEST_F(BoxWindowTest, ASkinChestWhoseSkinsAreAllOwnedAddsNothingAndStillShowsOne) {
    PlayerData& data = GameMgr::Instance()->GetPlayerData();
    data.SkinList() = {"PIG", "WG", "Rabbit", "fish"};
    ShowChest(10);
    Taps(15);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(data.SkinList().size(), 4u);
    // With nothing gained, no change may be announced to the rest of the game, yet the window
    // still has to show one of the level's skins.
    EXPECT_EQ(Sent(EventID::SkinChange), 0u);
    EXPECT_TRUE(Holds({"WG", "Rabbit", "fish"}, Shown(*box->goWrapper)));
    // The chest has to notice ownership itself, since no error about an already owned skin may
    // reach the log.
    EXPECT_FALSE(log_.Contains(engine::LogKind::Error, "已拥有"));
}

// The claim pays double through the settlement; the skin chest of level 10 without an advert,
// every other only for a watched one, and an advert given up on leaves the chest open.
TEST_F(BoxWindowTest, TheClaimWaitsForAWatchedAdvertExceptOnLevelTen) {
    struct Case {
        int32_t level;
        bool advert;
        const char* title;
    };
    OnPhone();
    // Level 10 pays at once. Level 30 needs the advert although its button has the plain title;
    // the gold chest's title is the one that speaks of double.
    for (const Case& c : {Case{10, false, "领取"}, Case{30, true, "领取"}, Case{5, true, "两倍领取"}}) {
        // The host keeps counting across the cases, so each one compares with the number of videos
        // shown before it.
        const int videos = host->CountOf("showRewardVideoAd");
        ShowChest(c.level);
        Taps(15);
        EXPECT_EQ(box->multiBtn->Title(), c.title) << c.level;
        box->multiBtn->FireClick();
        if (c.advert) {
            EXPECT_EQ(host->CountOf("showRewardVideoAd"), videos + 1) << c.level;
            EXPECT_EQ(Sent(EventID::GameSettle), 0u) << c.level;
            // The first video is reported as given up. The chest must stay open and accept a
            // second click, and the video reported as watched after that click is what settles the
            // claim.
            host->ReportVideo(false);
            RunFrames(2);
            EXPECT_EQ(Sent(EventID::GameSettle), 0u) << c.level;
            EXPECT_TRUE(box->IsShowing() && !box->IsHiding()) << c.level;
            box->multiBtn->FireClick();
            host->ReportVideo(true);
            RunFrames(2);
        } else {
            EXPECT_EQ(host->CountOf("showRewardVideoAd"), videos) << c.level;
        }
        ASSERT_EQ(Sent(EventID::GameSettle), 1u) << c.level;
        const auto settle = std::find_if(sends.begin(), sends.end(), [](const auto& s) {
            return s.first == int32_t(EventID::GameSettle);
        });
        // The first argument of the settlement is the factor for the gold, so 2 is the double
        // payment.
        EXPECT_EQ(settle->second.Int(0), 2);
        EXPECT_TRUE(box->IsHiding());
        // Acted: nothing more from this show.
        box->multiBtn->FireClick();
        box->exitBtn->FireClick();
        box->closeBtn->FireClick();
        RunFrames(2);
        EXPECT_EQ(Sent(EventID::GameSettle), 1u);
        EXPECT_EQ(Sent(EventID::LoadScene), 0u);
        // The window is still playing its hide at this point. Ending it at once gives the next
        // case a fresh show.
        box->HideImmediately();
    }
}

TEST_F(BoxWindowTest, OnlyAnUntouchedChestOffersToCloseAfterTenSecondsOfRealTime) {
    // Slowed game time tells the two clocks apart: 10.1 real seconds are only about 4 game
    // seconds, so a close button on game time would not appear yet.
    world_.Time().SetTimeScale(0.4f);
    struct Case {
        int taps;
        bool offered;
    };
    // One tap after two seconds is enough to withdraw the offer, even though the chest is still
    // closed when the ten seconds are over. The checks at 9.9 and 10.1 seconds bracket that
    // moment.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{15, false}}) {
        ShowChest(5);
        RunSeconds(2);
        Taps(c.taps);
        RunSeconds(7.9);
        EXPECT_FALSE(box->closeBtn->Visible()) << c.taps;
        RunSeconds(0.2);
        EXPECT_EQ(box->closeBtn->Visible(), c.offered) << c.taps;
        box->HideImmediately();
    }
}

TEST_F(BoxWindowTest, LeavingOrClosingMovesOnOnceWithoutGold) {
    PlayerData& data = GameMgr::Instance()->GetPlayerData();
    for (const char* way : {"close", "leave"}) {
        data.SetLevel(5);
        const int32_t gold = data.GoldNumber();
        ShowChest(5);
        if (std::string(way) == "close") {
            RunSeconds(10.1);
            box->closeBtn->FireClick();
            // The second click must do nothing, otherwise the level would go to 7 and the scene
            // would be loaded twice.
            box->closeBtn->FireClick();
        } else {
            Taps(15);
            box->exitBtn->FireClick();
            box->exitBtn->FireClick();
        }
        // A claim after leaving must not pay either, which the settlement count of 0 confirms.
        box->multiBtn->FireClick();
        EXPECT_EQ(data.Level(), 6) << way;
        EXPECT_EQ(data.GoldNumber(), gold) << way;
        EXPECT_EQ(Sent(EventID::LoadScene), 1u) << way;
        EXPECT_EQ(Sent(EventID::GameSettle), 0u) << way;
        box->HideImmediately();
    }
}

TEST_F(BoxWindowTest, AGainedSkinIsAnnouncedWithItsModelWhenAsked) {
    GetSkinWindow* announce = reward->getSKinWindow();
    GameMgr* mgr = GameMgr::Instance();
    // With false the skin is gained silently: the change is still sent, but no window opens.
    mgr->SkinsAdd("fish", false);
    EXPECT_FALSE(announce->IsShowing());
    mgr->SkinsAdd("PIG", true);  // owned from the start
    EXPECT_FALSE(announce->IsShowing());

    mgr->SkinsAdd("WG", true);
    EXPECT_TRUE(announce->IsShowing());
    EXPECT_TRUE(announce->Modal());
    EXPECT_TRUE(reward->IsShown());
    EXPECT_EQ(Shown(*announce->goWrapper), "WG");
    // The two changes come from fish and WG. PIG was already owned and sent none.
    EXPECT_EQ(Sent(EventID::SkinChange), 2u);
    EXPECT_TRUE(announce->goWrapper->CopiesMaterials());

    // A second skin in a row takes the first one's place.
    const engine::Ref<engine::SceneObject> first = announce->goWrapper->WrapTarget();
    mgr->SkinsAdd("Rabbit", true);
    EXPECT_EQ(Shown(*announce->goWrapper), "Rabbit");
    RunFrames(1);
    EXPECT_FALSE(first.Get());

    RunSeconds(0.4);
    const engine::Ref<engine::SceneObject> second = announce->goWrapper->WrapTarget();
    announce->enterBtn->FireClick();
    // The panel counts as hidden as soon as the button is clicked, while the window needs a moment
    // to close and to give up its model.
    EXPECT_FALSE(reward->IsShown());
    RunSeconds(0.4);
    EXPECT_FALSE(announce->IsShowing());
    EXPECT_FALSE(announce->Modal());
    EXPECT_FALSE(second.Get());
}

TEST_F(BoxWindowTest, ASkinWonInTheShopIsAnnouncedOnceItsRollEnds) {
    PlayerData& data = GameMgr::Instance()->GetPlayerData();
    data.SetGoldNumber(1000);
    data.SkinList() = {"PIG", "Rabbit"};
    data.SetUseSkinName("PIG");
    GameMgr::Instance()->CreatePlayer("Player1");
    UISkin* shop = UIManager::Instance()->OpenPanel<UISkin>("UISkin");
    ASSERT_NE(shop, nullptr);
    RunFrames(1);
    shop->goldLockBtn->FireClick();
    // The roll takes about three seconds. The checks at 2.9 and 3.05 seconds show that the
    // announcement waits for its end.
    RunSeconds(2.9);
    EXPECT_FALSE(reward->getSKinWindow()->IsShowing()) << "announced while still rolling";
    RunSeconds(0.15);
    ASSERT_EQ(data.SkinList().size(), 3u);
    EXPECT_TRUE(reward->getSKinWindow()->IsShowing());
    EXPECT_EQ(Shown(*reward->getSKinWindow()->goWrapper), data.SkinList().back());
}

// The level-5 chest through the game's commands: the settlement shows it, taps on the screen
// open it, and its claim pays the race's gold and the chest's twice, the rush bonus twice,
// once the fifty coins have landed.
class ChestLevelTest : public FlowFixture {
  protected:
    void TapAt(const std::string& path) {
        std::optional<engine::ScreenRect> rect = LocateUiElement(path);
        // A failed assertion here leaves this helper but not the calling test, so the caller
        // carries on without the tap having been made.
        ASSERT_TRUE(rect && rect->reachable) << path;
        const engine::Vec2 c = rect->min + rect->size * 0.5f;
        // The rectangle and the pointer measure y from opposite edges of the screen, so y is
        // flipped: on a screen 1000 high, 300 becomes 700.
        const engine::Vec2 at{c.x, float(world_.Input().ScreenHeight()) - c.y};
        world_.Input().QueuePointerDown(at);
        // Press and release fall in separate frames, so a tap costs two frames, during which the
        // bar drains.
        RunFrames(1);
        world_.Input().QueuePointerUp(at);
        RunFrames(1);
    }
};

TEST_F(ChestLevelTest, TheLevelFiveChestOpensUnderTapsAndItsClaimPaysItsGoldDouble) {
    StartAt(5);
    Mgr().SetWinPlayer(P1());
    Mgr().SetTempGoldNum(120);
    Mgr().RushGold = 30;
    const int32_t before = Mgr().GetPlayerData().GoldNumber();
    Send(EventID::StartSettle);
    BoxWindow& box = *UIManager::Instance()->GetPanel<UIReward>()->boxWindow();
    ASSERT_TRUE(box.IsShowing());
    RunSeconds(0.4);
    int taps = 0;
    while (box.ContentPane()->GetController("c1")->SelectedIndex() == 0 && taps < 30) {
        TapAt("UIBox/n33");
        ++taps;
    }
    EXPECT_GE(taps, 16) << "the bar drained between the taps";
    EXPECT_LE(taps, 17);
    const int32_t chestGold = Mgr().BoxGoldNum;
    // The figure shown is the figure paid below.
    const int32_t shown = (120 + chestGold) * 2 + 30 * 2;
    EXPECT_EQ(box.goldTextField->Text(), std::to_string(shown));
    EXPECT_FALSE(LocateUiElement("UIBox/n33")->reachable) << "an open chest takes no more taps";

    RunSeconds(0.5);
    TapAt("UIBox/n27");
    ASSERT_EQ(Count(EventID::GameSettle), 1u);
    EXPECT_EQ(LastArgs(EventID::GameSettle)->Int(0), 2);
    RunFrames(1);
    EXPECT_EQ(Coins(), 50u);
    ASSERT_TRUE(RunUntilSent(EventID::LoadScene, 4));
    EXPECT_EQ(Mgr().GetPlayerData().GoldNumber(), before + shown);
    EXPECT_EQ(Mgr().GetPlayerData().Level(), 6);
}

}  // namespace
}  // namespace game::testing
