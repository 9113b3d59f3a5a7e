#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "game/presentation/camera_follow.h"
#include "game/presentation/consts.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_reward.h"
#include "tests/game/flow/commands/flow_fixture.h"

namespace game {
namespace {

class WholeLevelTest : public testing::FlowFixture {
  protected:
    bool Sounding(const char* clip) const {
        const auto clips = PlayingClips();
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    }
};

// Level 1 played as a player would: start, one good stroke, the race on the real track, the
// finish, the win window, the claim, the coins, the gold, and level 2 laid out.
TEST_F(WholeLevelTest, LevelOneWonWithAGoodStrokePaysTheGoldAndLoadsLevelTwo) {
    StartAt(1);
    const int32_t goldBefore = Mgr().GetPlayerData().GoldNumber();

    Send(EventID::MatchPre);
    RunSeconds(1.1);  // the count-down's first beat: the computer runner is dressed
    EXPECT_EQ(Count(EventID::MatchStart), 0u);
    Draw(GoodStroke());
    ASSERT_TRUE(RunUntilSent(EventID::MatchStart, 0.5));

    // The race, until the human runner is in.
    bool finished = false;
    for (double t = 0; t < 40 && !finished; t += kFrame) {
        RunFrames(1);
        if (const engine::EventArgs* end = LastArgs(EventID::MatchEnd)) finished = end->Object(0) == P1();
    }
    ASSERT_TRUE(finished) << "still running at x " << P1()->GetTransform().Position().x;
    const double raceSeconds = LastSent(EventID::MatchEnd) - LastSent(EventID::MatchStart);
    EXPECT_LT(raceSeconds, 25);
    ASSERT_EQ(Count(EventID::PlayerWin), 1u);
    EXPECT_EQ(LastArgs(EventID::PlayerWin)->Object(0), P1());
    EXPECT_TRUE(Sounding(Consts::AS_Accelerate));
    EXPECT_TRUE(engine::Camera::Main()->Owner()->GetComponent<CameraFollow>()->MatchEnd);

    ASSERT_TRUE(RunUntilSent(EventID::StartSettle, 15)) << "the winner never came to rest";
    UIReward* reward = UIManager::Instance()->GetPanel<UIReward>();
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(reward->winWindow()->IsShowing());
    EXPECT_FALSE(reward->failedWindow()->IsShowing());

    // What the window shows is what the claim pays: nothing more is picked up once it is open.
    const int32_t raceGold = Mgr().TempGoldNum(), rushGold = Mgr().RushGold;
    EXPECT_EQ(rushGold, 100) << "the winner's run-out crosses every rush board";
    SendArgs(EventID::GameSettle, int32_t(2));
    RunFrames(1);
    EXPECT_EQ(Coins(), 50u);
    EXPECT_TRUE(Sounding(Consts::AS_Gold));
    EXPECT_TRUE(reward->IsShown());
    ASSERT_TRUE(RunUntilSent(EventID::LoadScene, 4));
    EXPECT_EQ(Coins(), 0u);
    EXPECT_FALSE(reward->IsShown());
    EXPECT_EQ(Mgr().GetPlayerData().GoldNumber(), goldBefore + raceGold * 2 + rushGold * 2);
    EXPECT_EQ(Mgr().GetPlayerData().Level(), 2);
    EXPECT_EQ(LastArgs(EventID::LoadScene)->Bool(0), true);

    RunUntilLoaded();
    EXPECT_TRUE(UIManager::Instance()->GetPanel<UIMain>()->IsShown());
    // Level 2's single module, on both lanes.
    const std::vector<std::string> pieces = Pieces("Player1");  // one list to look through
    EXPECT_NE(std::find(pieces.begin(), pieces.end(), "跑道模块A9"), pieces.end());
}

}  // namespace
}  // namespace game
