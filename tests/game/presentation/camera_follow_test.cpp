/*
 * Tests how CameraFollow moves a camera towards a target plus an offset. In the race view, x and y
 * glide with a dead zone around the ideal position, while depth is taken over at once and the
 * orientation stays fixed. SwitrhMode(true) changes to the finish view, where the camera settles
 * at another offset and keeps looking at the runner. The fixture wires a bare runner and camera
 * together, and the tests place both by hand, run frames, and compare the result with Ideal().
 */
#include "game/presentation/camera_follow.h"

#include <gtest/gtest.h>

#include <ostream>

#include "game/presentation/presentation_registration.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// 5 per second for 1/60 s is about 0.083, so a gap of 12 units shrinks to 11 in one frame.
constexpr float kGlide = float(5 * kFrame);  // the share of the gap closed in one frame

class CameraFollowTest : public GameFixture {
  protected:
    CameraFollowTest() {
        RegisterPresentationComponents(world_.Registry());
        runner_ = world_.CreateObject("Player1");
        camera_ = world_.CreateObject("Main Camera");
        follow_ = camera_->AddComponent<CameraFollow>();
        follow_->target = runner_;
    }
    // Worked out from the runner's present position, so its value changes when the runner is
    // moved. Tests that need the earlier value store it first.
    engine::Vec3 Ideal() const { return runner_->GetTransform().Position() + follow_->NormalOffset; }
    engine::Vec3 Cam() const { return camera_->GetTransform().Position(); }
    void PlaceCamera(engine::Vec3 p) { camera_->GetTransform().SetPosition(p); }

    engine::SceneObject* runner_;
    engine::SceneObject* camera_;
    CameraFollow* follow_;
};

struct DeadZoneCase {
    const char* what;
    // A value of exactly 1 or -1 is a marker for the edge itself and is replaced by the
    // component's own limit; other values are used as plain distances.
    engine::Vec3 fromIdeal;  // where the camera starts relative to its ideal position (z ignored)
    bool movesX, movesY;
};

// GoogleTest finds this overload by the argument's type and prints the case's name, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const DeadZoneCase& c, std::ostream* os) {
    *os << c.what;
}

class CameraDeadZoneTest : public CameraFollowTest, public ::testing::WithParamInterface<DeadZoneCase> {};

TEST_P(CameraDeadZoneTest, HoldsStillInsideTheDeadZoneAndGlidesOutsideIt) {
    const DeadZoneCase& c = GetParam();
    runner_->GetTransform().SetPosition({20, 1, 0});
    const engine::Vec3 ideal = Ideal();
    // Built as the component computes its edges, so "exactly at the edge" is exact.
    engine::Vec3 start = ideal;
    if (c.fromIdeal.x == -1)
        start.x = ideal.x - follow_->minH;
    else if (c.fromIdeal.x == 1)
        start.x = ideal.x + follow_->maxH;
    else
        start.x = ideal.x + c.fromIdeal.x;
    if (c.fromIdeal.y == -1)
        start.y = ideal.y - follow_->minV;
    else if (c.fromIdeal.y == 1)
        start.y = ideal.y + follow_->maxV;
    else
        start.y = ideal.y + c.fromIdeal.y;
    PlaceCamera(start);
    RunFrames(1, kFrame);
    // Holds the glided position for y as well as x, despite its name.
    const engine::Vec3 expectX = start + (ideal - start) * kGlide;
    EXPECT_NEAR(Cam().x, c.movesX ? expectX.x : start.x, 1e-5f) << c.what;
    EXPECT_NEAR(Cam().y, c.movesY ? expectX.y : start.y, 1e-5f) << c.what;
    // Depth starts at its ideal value here, so this shows that it stays there; the lane change
    // test covers the jump.
    EXPECT_NEAR(Cam().z, ideal.z, 1e-6f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Defaults, CameraDeadZoneTest,
                         ::testing::Values(DeadZoneCase{"0.9 behind", {-0.9f, 0, 0}, false, false},
                                           DeadZoneCase{"1.0 behind", {-1, 0, 0}, true, false},
                                           DeadZoneCase{"2 behind", {-2, 0, 0}, true, false},
                                           DeadZoneCase{"0.9 ahead", {0.9f, 0, 0}, false, false},
                                           DeadZoneCase{"1.0 ahead", {1, 0, 0}, true, false},
                                           DeadZoneCase{"0.9 below", {0, -0.9f, 0}, false, false},
                                           DeadZoneCase{"1.0 below", {0, -1, 0}, false, true},
                                           DeadZoneCase{"1.0 above", {0, 1, 0}, false, true},
                                           DeadZoneCase{"both out", {1, -1, 0}, true, true}));

// The runner moves 0.5 in x and y, less than the limit of 1, but 10 in z. Depth has no dead zone
// and no glide, so it is the one coordinate that changes.
TEST_F(CameraFollowTest, DepthFollowsALaneChangeInTheSameFrame) {
    PlaceCamera(Ideal());
    const engine::Vec3 before = Cam();
    runner_->GetTransform().SetPosition({0.5f, 0.5f, 10});  // the other lane, inside the dead zone
    RunFrames(1, kFrame);
    EXPECT_FLOAT_EQ(Cam().z, 10 + follow_->NormalOffset.z);
    EXPECT_FLOAT_EQ(Cam().x, before.x);
    EXPECT_FLOAT_EQ(Cam().y, before.y);
}

TEST_F(CameraFollowTest, ARespawnFarBackIsReachedByGlidingNotByJumping) {
    runner_->GetTransform().SetPosition({50, 0, 0});
    PlaceCamera(Ideal());
    runner_->GetTransform().SetPosition({10, 0, 0});  // sent back to a check point
    RunFrames(1, kFrame);
    // The camera starts 40 units ahead of its new ideal position and has about 36.7 left after one
    // frame.
    EXPECT_NEAR(Cam().x, Ideal().x + 40 * (1 - kGlide), 1e-3f);
    RunSeconds(3, kFrame);
    // It closes in until it is inside the dead zone, then holds.
    EXPECT_LT(Cam().x - Ideal().x, follow_->maxH);
    // The last glide starts from a gap of at least 1 and takes a twelfth of it, so the camera
    // stops no closer than about 0.917.
    EXPECT_GT(Cam().x - Ideal().x, 0.9f);
}

TEST_F(CameraFollowTest, ALongFrameGlidesAtMostAllTheWay) {
    PlaceCamera(Ideal() + engine::Vec3(-5, 4, 0));
    // Without the clamp the share would be 1.5, and a camera 5 behind would end 2.5 ahead.
    world_.Tick(0.3);  // 5 x 0.3 > 1: clamped
    EXPECT_NEAR(Cam().x, Ideal().x, 1e-5f);
    EXPECT_NEAR(Cam().y, Ideal().y, 1e-5f);
}

TEST_F(CameraFollowTest, RaceViewKeepsTheOrientationSwitrhModeSet) {
    follow_->SwitrhMode(false);
    const engine::Quat set = camera_->GetTransform().Rotation();
    EXPECT_LT(glm::length(engine::QuatToEuler(set) - follow_->oriRotEuler), 1e-3f);
    runner_->GetTransform().SetPosition({30, 5, 2});
    RunSeconds(1, kFrame);
    // For unit quaternions the dot product reaches the squared length when the two are equal, so
    // any turn would lower it.
    EXPECT_FLOAT_EQ(glm::dot(camera_->GetTransform().Rotation(), set), glm::dot(set, set));
}

TEST_F(CameraFollowTest, FinishViewEndsBehindAndAboveTheRunnerInItsPlaneLookingAtIt) {
    runner_->GetTransform().SetPosition({100, 2, 10});
    PlaceCamera(Ideal());
    follow_->SwitrhMode(true);
    EXPECT_TRUE(follow_->MatchEnd);
    RunSeconds(3, kFrame);
    const engine::Vec3 t = runner_->GetTransform().Position();
    // Within a thousandth of the offset (-16, 3, 0): the dead zone of the race view would have
    // stopped the camera almost a unit short.
    EXPECT_NEAR(Cam().x, t.x - 16, 1e-3f);
    EXPECT_NEAR(Cam().y, t.y + 3, 1e-3f);
    EXPECT_NEAR(Cam().z, t.z, 1e-3f);
    const engine::Vec3 toRunner = glm::normalize(t - Cam());
    // The dot product of two unit vectors is 1 when they point the same way.
    EXPECT_NEAR(glm::dot(camera_->GetTransform().Forward(), toRunner), 1, 1e-4f);

    // It keeps turning to the runner as the runner rushes on.
    runner_->GetTransform().SetPosition({120, 2, 10});
    RunFrames(1, kFrame);
    // t was read before the runner moved, so the 20 units are added to get its present position.
    EXPECT_NEAR(
        glm::dot(camera_->GetTransform().Forward(), glm::normalize(t + engine::Vec3(20, 0, 0) - Cam())), 1,
        1e-4f);

    // Back to the race view: the race orientation returns.
    follow_->SwitrhMode(false);
    EXPECT_FALSE(follow_->MatchEnd);
    // No frame has run since SwitrhMode(false), so the call itself must set the orientation.
    EXPECT_LT(glm::length(camera_->GetTransform().EulerAngles() - follow_->oriRotEuler), 1e-3f);
}

TEST_F(CameraFollowTest, WithoutATargetNothingMoves) {
    PlaceCamera({1, 2, 3});
    follow_->target = nullptr;
    RunFrames(5, kFrame);
    EXPECT_EQ(Cam(), engine::Vec3(1, 2, 3));
    follow_->target = runner_;
    world_.Destroy(runner_);
    RunFrames(1, kFrame);  // gone at the end of this frame
    // The camera may still have followed during the frame in which the runner was destroyed, so it
    // is put back before the check.
    PlaceCamera({1, 2, 3});
    RunFrames(5, kFrame);
    EXPECT_EQ(Cam(), engine::Vec3(1, 2, 3));
}

TEST_F(CameraFollowTest, NewComponentsStartInRaceViewWithTheirDefaultsOrTheTemplatesValues) {
    world_.Resources().AddTemplate("Cam", nlohmann::json::parse(R"({"name": "Cam", "components": [
        {"type": "CameraFollow", "minH": 2.5, "NormalOffset": [0, 1, -10]}]})"));
    engine::SceneObject* o = world_.Instantiate("Cam");
    ASSERT_NE(o, nullptr);
    auto* f = o->GetComponent<CameraFollow>();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->MatchEnd);
    EXPECT_FLOAT_EQ(f->minH, 2.5f);
    EXPECT_FLOAT_EQ(f->maxH, 1);
    EXPECT_EQ(f->NormalOffset, engine::Vec3(0, 1, -10));
    EXPECT_EQ(f->EndOffset, engine::Vec3(-16, 3, 0));
    EXPECT_EQ(f->oriRotEuler, engine::Vec3(11, 17, 0));
}

}  // namespace
}  // namespace game::testing
