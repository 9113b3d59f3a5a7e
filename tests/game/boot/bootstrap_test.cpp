#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/app/engine_components.h"
#include "engine/flow/event_bus.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_stage.h"
#include "game/boot/bootstrap.h"
#include "game/boot/game_main.h"
#include "game/boot/registration.h"
#include "game/core/cmd_mgr.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

class BootstrapTest : public testing::GameFixture {
  protected:
    struct SendRecord {
        int32_t id;
        double realTime;
    };
    void RecordSends() {
        world_.Service<engine::EventBus>().SetSendObserver([this](int32_t id, const engine::EventArgs&) {
            sends_.push_back({id, world_.Time().RealtimeSinceStartup()});
        });
    }
    int CountSends(EventID id) const {
        int n = 0;
        for (const auto& s : sends_)
            n += s.id == int32_t(id);
        return n;
    }
    std::vector<SendRecord> sends_;
};

TEST_F(BootstrapTest, StartUpWaitsTwoRealSecondsWhateverTheTimeScale) {
    for (float scale : {1.f, 0.f, 0.4f}) {
        SCOPED_TRACE(scale);
        engine::World world;
        world.Resources().AddRoot(LEGRACE_ASSETS_DIR);
        world.Data().SetPath(dataDir_);
        engine::RegisterEngineComponents(world.Registry());
        PrepareWorld(world);
        std::vector<double> initSends;
        std::string sceneAtInit;
        world.Service<engine::EventBus>().SetSendObserver([&](int32_t id, const engine::EventArgs&) {
            if (id != int32_t(EventID::InitGame)) return;
            initSends.push_back(world.Time().RealtimeSinceStartup());
            sceneAtInit = world.ActiveScene().Name();
        });
        ASSERT_TRUE(world.LoadScene(kStartScene));
        world.Time().SetTimeScale(scale);
        for (int i = 0; i < 60 * 4; ++i)
            world.Tick(1.0 / 60.0);
        ASSERT_EQ(initSends.size(), 1u);
        EXPECT_GE(initSends[0], 2.0 - 1e-6);
        EXPECT_LT(initSends[0], 2.1);
        // (The first level's race scene replaces it soon after.)
        EXPECT_EQ(sceneAtInit, "GameMain");
    }
}

TEST_F(BootstrapTest, GameMainRegistersEveryCommandAndLoadsTheProgress) {
    RecordSends();
    ASSERT_TRUE(world_.LoadScene("GameMain"));
    RunFrames(1);
    ASSERT_NE(GameMain::Self(), nullptr);
    ASSERT_NE(GameMain::Root(), nullptr);
    EXPECT_EQ(GameMain::Self()->Owner(), GameMain::Root());
    EXPECT_NE(GameMain::Root()->FindChild("Bg"), nullptr);
    EXPECT_EQ(CountSends(EventID::InitGame), 1);
    EXPECT_TRUE(GameMgr::Instance()->HasPlayerData());

    const int32_t commanded[] = {0, 6, 8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 21};
    EXPECT_EQ(CmdMgr::AllCommands().size(), std::size(commanded));
    for (int32_t id : commanded) {
        ASSERT_EQ(CmdMgr::AllCommands()[id].size(), 1u) << EventName(id);
        // The runner and the screens that InitGame makes listen too; the command's own handler
        // is there exactly once.
        auto& bus = world_.Service<engine::EventBus>();
        const size_t handlers = bus.HandlerCount(id);
        bus.Unregister(id, engine::HandlerKey{CmdMgr::AllCommands()[id][0].get(), typeid(ICommand), {}});
        EXPECT_EQ(bus.HandlerCount(id), handlers - 1) << EventName(id);
    }
}

TEST_F(BootstrapTest, GameMainLaysTheUiOutForA1080By1920Screen) {
    ASSERT_TRUE(world_.LoadScene("GameMain"));
    RunFrames(1);
    struct Case {
        int width, height;
        float scale;
    };
    // The design fits inside the screen: a tall screen is matched on its width, a broad one
    // on its height.
    for (const Case& c :
         {Case{1080, 2340, 1}, Case{720, 1280, 2.f / 3.f}, Case{1440, 1920, 1}, Case{2160, 3000, 1.5625f}}) {
        world_.Input().SetScreenSize(c.width, c.height);
        RunFrames(1);
        EXPECT_NEAR(world_.Service<engine::ui::UIStage>().Root()->ContentScaleFactor(), c.scale, 1e-5)
            << c.width << "x" << c.height;
    }
}

TEST_F(BootstrapTest, TheRootSurvivesLaterSceneLoads) {
    ASSERT_TRUE(world_.LoadScene("GameMain"));
    RunFrames(1);
    engine::SceneObject* root = GameMain::Root();
    world_.Resources().AddTemplate("Map", nlohmann::json::array({{{"name", "Track"}}}));
    auto load = world_.LoadSceneAsync("Map");
    RunFrames(3);
    ASSERT_TRUE(load->done);
    EXPECT_EQ(GameMain::Root(), root);
    EXPECT_NE(world_.Find("/Track"), nullptr);
}

class CommandTest : public BootstrapTest {
  protected:
    void SetUp() override {
        world_.Resources().AddTemplate("Crown", {{"name", "Crown"}});
        ASSERT_TRUE(world_.LoadScene("GameMain"));
        RunFrames(1);
        mgr_ = GameMgr::Instance();
        RecordSends();
    }
    // Two bare runners in place of the one InitGame made, with the race started.
    std::pair<engine::SceneObject*, engine::SceneObject*> StartRaceOfTwo() {
        mgr_->Remove("Player1");
        engine::SceneObject* p1 = world_.CreateObject("Player1", GameMain::Root());
        engine::SceneObject* p2 = world_.CreateObject("Player2", GameMain::Root());
        mgr_->Add("Player1", p1);
        mgr_->Add("Player2", p2);
        Send(EventID::MatchStart);
        return {p1, p2};
    }
    GameMgr* mgr_ = nullptr;
};

TEST_F(CommandTest, TheCommandRunsBeforeEveryLaterSubscriber) {
    struct Spy {
        int32_t goldSeen = -1;
        void On(int32_t, const engine::EventArgs&) { goldSeen = GameMgr::Instance()->TempGoldNum(); }
    } spy;
    Subscribe(EventID::PlayerGetGold, &spy, &Spy::On);
    SendArgs(EventID::PlayerGetGold, int32_t(1));
    EXPECT_EQ(spy.goldSeen, 10);
    SendArgs(EventID::PlayerGetGold, int32_t(1));
    EXPECT_EQ(mgr_->TempGoldNum(), 20);
}

TEST_F(CommandTest, EventsWithoutAHandlerAndStartMoveChangeNothing) {
    mgr_->SetTempGoldNum(30);
    const std::string before = mgr_->GetPlayerData().ToJson();
    for (EventID id : {EventID::EnterMap, EventID::ExitMap, EventID::StartMove, EventID::EndMove,
                       EventID::GetReawrd, EventID::SkinNumChange}) {
        Send(id);
    }
    EXPECT_EQ(mgr_->GetPlayerData().ToJson(), before);
    EXPECT_EQ(mgr_->TempGoldNum(), 30);
    EXPECT_FALSE(mgr_->IsMatching());
}

TEST_F(CommandTest, MatchStartResetsTheRaceAndTheFirstFinisherWins) {
    engine::SceneObject* p1 = world_.CreateObject("Player1", GameMain::Root());
    engine::SceneObject* p2 = world_.CreateObject("Player2", GameMain::Root());
    mgr_->SetTempGoldNum(50);
    mgr_->RushGold = 20;
    mgr_->BoxGoldNum = 7;
    mgr_->SetWinPlayer(p1);
    Send(EventID::MatchStart);
    EXPECT_TRUE(mgr_->IsMatching());
    EXPECT_EQ(mgr_->TempGoldNum(), 0);
    EXPECT_EQ(mgr_->RushGold, 0);
    EXPECT_EQ(mgr_->BoxGoldNum, 0);
    EXPECT_EQ(mgr_->WinPlayer(), nullptr);

    SendArgs(EventID::MatchEnd, p2);
    SendArgs(EventID::MatchEnd, p1);
    EXPECT_FALSE(mgr_->IsMatching());
    EXPECT_EQ(mgr_->WinPlayer(), p2);
    EXPECT_EQ(CountSends(EventID::PlayerWin), 1);
}

TEST_F(CommandTest, TheLeaderIsTheRunnerFurtherAlongWithTiesToTheComputer) {
    auto [p1, p2] = StartRaceOfTwo();
    struct Case {
        float x1, x2;
        engine::SceneObject* leader;
    };
    for (const Case& c : {Case{5, 3, p1}, Case{3, 3, p2}, Case{1, 2, p2}, Case{9, 2, p1}}) {
        p1->GetTransform().SetPosition({c.x1, 0, 0});
        p2->GetTransform().SetPosition({c.x2, 0, 10});
        SendArgs(EventID::PlayerPosChange, p1);
        RunFrames(1);
        EXPECT_EQ(mgr_->FirstPlayer(), c.leader) << c.x1 << " vs " << c.x2;
        EXPECT_NE(c.leader->FindChild("Crown"), nullptr);
    }
    // Once the race is over the crown stays where it is.
    SendArgs(EventID::MatchEnd, p1);
    p2->GetTransform().SetPosition({100, 0, 10});
    SendArgs(EventID::PlayerPosChange, p2);
    EXPECT_EQ(mgr_->FirstPlayer(), p1);
}

// The leader check keeps the pair of runners between frames; a runner replaced mid-race must
// take its place in the pair, not leave a dead or stale one there.
TEST_F(CommandTest, AReplacedRunnerTakesItsPlaceInTheRace) {
    auto [p1, p2] = StartRaceOfTwo();
    p1->GetTransform().SetPosition({1, 0, 0});
    p2->GetTransform().SetPosition({5, 0, 10});
    SendArgs(EventID::PlayerPosChange, p1);
    RunFrames(1);
    ASSERT_EQ(mgr_->FirstPlayer(), p2);

    mgr_->Remove("Player1");
    RunFrames(1);
    engine::SceneObject* replacement = world_.CreateObject("Player1", GameMain::Root());
    mgr_->Add("Player1", replacement);
    replacement->GetTransform().SetPosition({9, 0, 0});
    for (engine::SceneObject* sender : {p2, replacement}) {
        SendArgs(EventID::PlayerPosChange, sender);
        RunFrames(1);
        EXPECT_EQ(mgr_->FirstPlayer(), replacement) << "sent by " << sender->Name();
    }
}

// Commands keep no state between events: none holds a member of its own.
TEST(Commands, NoCommandHoldsState) {
    auto stateless = []<class... C>() { return ((sizeof(C) == sizeof(ICommand)) && ...); };
    EXPECT_TRUE((stateless.operator()<InitGameCmd, StartMoveCmd, LoadSceneCmd, PlayerGetGoldCmd, SetLegsCmd,
                                      PlayerPosChangeCmd, BackToCheckPosCmd, MatchPreCmd, MatchStartCmd,
                                      MatchEndCmd, ResetSceneCmd, StartSettleCmd, GameSettleCmd>()));
}

TEST_F(CommandTest, ResetSceneReplaysTheSameLayout) {
    struct Spy {
        std::optional<bool> rebuild;
        void On(int32_t, const engine::EventArgs& a) { rebuild = a.Bool(0); }
    } spy;
    Subscribe(EventID::LoadScene, &spy, &Spy::On);
    Send(EventID::ResetScene);
    EXPECT_EQ(spy.rebuild, false);
}

}  // namespace
}  // namespace game
