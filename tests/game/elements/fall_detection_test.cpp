#include <gtest/gtest.h>

#include "game/core/cmd_mgr.h"
#include "game/flow/commands/commands.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class FallDetectionTest : public testing::ElementFixture {};

TEST_F(FallDetectionTest, OnlyARunnerFallingFasterThanSeventyIsSentBack) {
    Recorder& back = Record(EventID::BackToCheckPoint);
    engine::SceneObject* runner = MakeRunner("Player1", {0, 30, 0});
    Move(runner)->SetEnabled(true);
    RunFrames(3);
    PlayerPosChangeCmd cmd;
    struct Case {
        Vec3 velocity;
        bool sent;
    };
    for (const Case& c : {Case{{0, -70, 0}, false}, Case{{0, -70.01f, 0}, true}, Case{{-90, 5, 0}, false},
                          Case{{3, -200, 0}, true}}) {
        back.objects.clear();
        Body(runner)->SetVelocity(c.velocity);
        cmd.Excute(int32_t(EventID::PlayerPosChange), engine::MakeArgs(runner));
        EXPECT_EQ(back.objects.size(), c.sent ? 1u : 0u) << c.velocity.y;
        if (c.sent && !back.objects.empty()) {
            EXPECT_EQ(back.objects[0], runner);
        }
    }
}

TEST_F(FallDetectionTest, TheReturnPutsTheRunnerAtItsCheckPositionAtRestKeepingItsSpin) {
    engine::SceneObject* runner = MakeRunner("Player2", {40, -80, 0});
    Move(runner)->SetEnabled(true);
    world_.Service<CheckPositions>().SetCheckPoint("Player2", {12, 0.5f, 3});
    RunFrames(3);
    Body(runner)->SetVelocity({4, -90, 0});
    const Vec3 spin = Body(runner)->AngularVelocity();
    BackToCheckPosCmd().Excute(int32_t(EventID::BackToCheckPoint), engine::MakeArgs(runner));
    EXPECT_EQ(runner->GetTransform().Position(), Vec3(12, 2, 3));
    EXPECT_EQ(Body(runner)->Velocity(), Vec3(0.f));
    EXPECT_EQ(Body(runner)->AngularVelocity(), spin);

    // A runner with no position to go back to stays where it is.
    engine::SceneObject* stray = MakeRunner("Stray", {1, 2, 3});
    BackToCheckPosCmd().Excute(int32_t(EventID::BackToCheckPoint), engine::MakeArgs(stray));
    EXPECT_EQ(stray->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_TRUE(log_.Contains(engine::LogKind::Error, "Stray"));
}

// With the commands registered as the game does, a runner that drops off the track comes back
// to its check point instead of falling forever.
TEST_F(FallDetectionTest, ARunnerOffTheTrackFallsBackToItsCheckPoint) {
    BuildBoxes({{-3, 3, 0}});
    engine::SceneObject* runner = MakeRunner("Player1", {0, 40, 0});
    // After the runner's level-load set-up: the real level load would replace this track.
    CmdMgr::Init();
    world_.Service<CheckPositions>().SetCheckPos("Player1", {0, 1.5f, 0});
    Move(runner)->SetEnabled(true);
    runner->GetTransform().SetPosition({20, 40, 0});  // beside the ground: nothing below
    float lowest = 40;
    for (int i = 0; i < 300; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, runner->GetTransform().Position().y);
    }
    EXPECT_GT(lowest, -200.f);
    EXPECT_LT(lowest, -30.f);
    EXPECT_NEAR(runner->GetTransform().Position().x, 0, 0.5f);
    EXPECT_NEAR(runner->GetTransform().Position().y, 0.45f, 0.6f);
}

}  // namespace
}  // namespace game
