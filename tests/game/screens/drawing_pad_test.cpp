// The drawing pad: a stroke from the finger's path, its corners, the slow motion while the
// finger is down, the pad's edge as the limit of the stroke, and DrawLine's pointer events.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/screens/race_screen_fixture.h"

namespace game::testing {
namespace {

class DrawingPadTest : public RaceScreenTest {
  protected:
    DrawingPadTest() {
        // As after the count-down: the pad is up.
        game->uiBoard->SetVisible(true);
        game->uiBoard->SetScale(1, 1);
    }
    engine::Vec2 PadCentre() {
        const engine::ui::Rect r = Pad();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
};

TEST_F(DrawingPadTest, TheSceneGivesThePadAnOrthographicUiCameraAndAPreviewOnItsOwnLayer) {
    engine::Camera* camera = Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->orthographic);
    ASSERT_NE(Line(), nullptr);
    ASSERT_NE(Settings(), nullptr);
    EXPECT_FALSE(Settings()->Enabled());  // the level load turns it on
    EXPECT_TRUE(camera->DrawsLayer(GameRoot()->Layer()));
    for (const nlohmann::json& o : SceneObjects())
        if (o.value("tag", "") == "MainCamera") {
            const int mask = o["components"][0].value("cullingMask", -1);
            EXPECT_EQ(mask >> GameRoot()->Layer() & 1, 0) << "the race camera would draw the stroke as well";
        }
    EXPECT_EQ(Line()->PositionCount(), 0);
}

TEST_F(DrawingPadTest, ATapGivesAOnePointStrokeAndEndsTheSlowMotion) {
    const engine::Vec2 c = PadCentre();
    Down(c.x, c.y);
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 0.4f);
    EXPECT_EQ(Line()->PositionCount(), 1);
    Up(c.x, c.y);
    const auto strokes = Strokes();
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].size(), 1u);
    EXPECT_NEAR(glm::distance(OnScreen(strokes[0][0]), c), 0, 0.5f);
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 1);
    EXPECT_EQ(Line()->PositionCount(), 0);  // the preview goes at once
}

TEST_F(DrawingPadTest, StrokePointsLieOneUnitInFrontOfTheUiCamera) {
    const engine::Vec2 c = PadCentre();
    Down(c.x, c.y);
    const engine::Vec3 p = Line()->positions[0];
    const engine::Vec3 camera = Camera()->Owner()->GetTransform().Position();
    const engine::Vec3 forward = Camera()->Owner()->GetTransform().Forward();
    EXPECT_NEAR(glm::dot(p - camera, forward), 1, 1e-4);
    Up(c.x, c.y);
}

TEST_F(DrawingPadTest, AFingerDraggedOutOfThePadDrawsOnItsEdge) {
    const engine::ui::Rect pad = Pad();
    struct Case {
        const char* name;
        engine::Vec2 to, expected;
    };
    const Case cases[] = {
        {"left and above", {-300, 200}, {pad.x, pad.y}},
        {"right", {1500, pad.y + 100}, {pad.x + pad.width, pad.y + 100}},
        {"below", {pad.x + 300, 2500}, {pad.x + 300, pad.y + pad.height}},
    };
    for (const Case& c : cases) {
        sends.clear();
        const engine::Vec2 from = PadCentre();
        Down(from.x, from.y);
        DragTo(from, c.to, 10);
        EXPECT_EQ(world_.Time().TimeScale(), 0.4f) << c.name << ": still drawing";
        Up(c.to.x, c.to.y);
        const auto strokes = Strokes();
        ASSERT_EQ(strokes.size(), 1u) << c.name;
        ASSERT_GE(strokes[0].size(), 2u) << c.name;
        EXPECT_NEAR(glm::distance(OnScreen(strokes[0].back()), c.expected), 0, 1.f) << c.name;
    }
}

TEST_F(DrawingPadTest, AStraightDragOfAnyLengthGivesTwoPoints) {
    const engine::ui::Rect pad = Pad();
    for (int frames : {2, 30, 120}) {
        sends.clear();
        const engine::Vec2 from{pad.x + 20, pad.y + pad.height - 40}, to{pad.x + pad.width - 20, pad.y + 40};
        Down(from.x, from.y);
        DragTo(from, to, frames);  // samples are taken every 0.2 s on the way
        Up(to.x, to.y);
        const auto strokes = Strokes();
        ASSERT_EQ(strokes.size(), 1u);
        ASSERT_EQ(strokes[0].size(), 2u) << frames << " frames";
        EXPECT_NEAR(glm::distance(OnScreen(strokes[0][0]), from), 0, 0.5f);
        EXPECT_NEAR(glm::distance(OnScreen(strokes[0][1]), to), 0, 0.5f);
    }
}

TEST_F(DrawingPadTest, TheSamplesFollowRealTimeWhileTheGameRunsSlow) {
    const engine::Vec2 c = PadCentre();
    Down(c.x, c.y);
    const engine::Vec3 start = game->curPoint;
    Move(c.x + 200, c.y);  // real time 1/60 s after the touch
    // The sample falls due 0.2 real seconds after the touch; on game time it would be 0.5 s.
    RunFrames(9);  // 10/60 s
    EXPECT_EQ(game->curPoint, start);
    RunFrames(3);  // 13/60 s
    EXPECT_NEAR(OnScreen(game->curPoint).x, c.x + 200, 0.5f);
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 0.4f);
    Up(c.x + 200, c.y);
    // No sampling once the finger is up.
    Move(c.x - 200, c.y);
    RunSeconds(0.5);
    EXPECT_NEAR(OnScreen(game->curPoint).x, c.x + 200, 0.5f);
}

// A corner is fixed only where the finger turns by more than 30° after moving more than 0.1
// units since the last sample.
TEST_F(DrawingPadTest, CornersNeedASharpTurnAndEnoughTravelSinceTheLastSample) {
    const float unit = std::abs(OnScreen({1, 0, 0}).x - OnScreen({0, 0, 0}).x);  // pixels per stroke unit
    ASSERT_GT(unit, 20);
    struct Case {
        const char* name;
        float turnDegrees;  // from the first leg's direction
        float secondLeg;    // stroke units travelled after the turn
        size_t points;
    };
    const Case cases[] = {
        {"a right angle", 90, 1.0f, 3},    {"a 20 degree bend", 20, 1.0f, 2},
        {"a 40 degree bend", 40, 1.0f, 3}, {"a quick small jitter", 150, 0.05f, 2},
        {"doubling back", 180, 1.0f, 3},
    };
    for (const Case& c : cases) {
        sends.clear();
        const engine::Vec2 start = PadCentre() - engine::Vec2(1.2f * unit, 0);
        const engine::Vec2 bend = start + engine::Vec2(1.2f * unit, 0);
        Down(start.x, start.y);
        DragTo(start, bend, 6);
        RunSeconds(0.25);  // a sample at the bend
        const float a = glm::radians(c.turnDegrees);
        // Screen y runs down: turn upwards on the screen.
        const engine::Vec2 end = bend + engine::Vec2(std::cos(a), -std::sin(a)) * (c.secondLeg * unit);
        DragTo(bend, end, 3);
        Up(end.x, end.y);
        const auto strokes = Strokes();
        ASSERT_EQ(strokes.size(), 1u) << c.name;
        EXPECT_EQ(strokes[0].size(), c.points) << c.name;
        if (c.points == 3) {
            EXPECT_NEAR(glm::distance(OnScreen(strokes[0][1]), bend), 0, 0.5f) << c.name;
        }
    }
}

TEST_F(DrawingPadTest, MovesWithoutATouchOnThePadDrawNothing) {
    // A touch that began elsewhere on the screen and slides over the pad.
    Down(540, 200);
    DragTo({540, 200}, PadCentre(), 10);
    EXPECT_EQ(Line()->PositionCount(), 0);
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 1);
    Up(PadCentre().x, PadCentre().y);
    // No stroke was drawn, so the lift sets no legs (legs of nothing turned the old ones back,
    // gave them a foot and grew them again, mid-race).
    EXPECT_TRUE(Strokes().empty());
    EXPECT_TRUE(SendsOf(EventID::SetLegs).empty());
}

// A finger held on the pad across the finish line: the race screen goes with the human's finish,
// the slow motion with it, and the lift after the result window opened sets no legs.
TEST_F(DrawingPadTest, HidingTheScreenDropsTheStrokeInProgress) {
    const engine::Vec2 c = PadCentre();
    Down(c.x, c.y);
    DragTo(c, c + engine::Vec2(150, 0), 5);
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 0.4f);
    UIManager::Instance()->HidePanel<UIGame>();
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 1);
    EXPECT_EQ(Line()->PositionCount(), 0);
    RunSeconds(0.5);
    Up(c.x + 150, c.y);
    EXPECT_TRUE(SendsOf(EventID::SetLegs).empty());
    EXPECT_FLOAT_EQ(world_.Time().TimeScale(), 1);

    // Shown again for the next race, the pad draws as before.
    UIManager::Instance()->ShowPanel<UIGame>();
    game->uiBoard->SetVisible(true);
    Down(c.x, c.y);
    Up(c.x, c.y);
    EXPECT_EQ(SendsOf(EventID::SetLegs).size(), 1u);
}

TEST_F(DrawingPadTest, TouchingThePadHidesTheFingerHint) {
    game->finger->SetVisible(true);
    Down(PadCentre().x, PadCentre().y);
    EXPECT_FALSE(game->finger->Visible());
    Up(PadCentre().x, PadCentre().y);
}

TEST_F(DrawingPadTest, DrawLineReportsThePointerOnlyWhileEnabled) {
    const auto pointerEvents = [this] {
        std::vector<int32_t> ids;
        for (const SentEvent& s : sends)
            if (s.id >= int32_t(EventID::DrawLineStart) && s.id <= int32_t(EventID::DrawLineEnd)) {
                ids.push_back(s.id);
                EXPECT_TRUE(s.args.Empty());
            }
        return ids;
    };
    Down(100, 100);
    Up(100, 100);
    EXPECT_TRUE(pointerEvents().empty());

    Settings()->SetEnabled(true);
    sends.clear();
    Down(100, 100);
    Move(120, 100);
    Up(120, 100);
    const std::vector<int32_t> expected = {3, 4, 4, 5};
    EXPECT_EQ(pointerEvents(), expected);
}

}  // namespace
}  // namespace game::testing
