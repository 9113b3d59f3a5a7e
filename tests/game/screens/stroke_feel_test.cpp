// How strokes on the pad feel: drawn through the real pad, UI camera and runner, on flat
// ground. A comfortable stroke across most of the pad runs near the speed cap; a short
// scribble runs slowly.
#include <gtest/gtest.h>

#include <iostream>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"
#include "tests/game/screens/race_screen_fixture.h"

namespace game::testing {
namespace {

class StrokeFeelTest : public RaceScreenTest {
  protected:
    StrokeFeelTest() {
        game->uiBoard->SetVisible(true);
        game->uiBoard->SetScale(1, 1);
        engine::SceneObject* ground = world_.CreateObject("Ground");
        ground->GetTransform().SetPosition({100, -1, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 2, 6});
    }

    struct Run {
        float legSpeed;      // what the legs give before the multipliers
        float averageSpeed;  // over the flat, legs spinning and bumping
    };
    // Draws through the pad (fractions of its rectangle), hands the stroke to a runner as the
    // SetLegs command would, and runs it.
    Run DrawAndRun(std::vector<engine::Vec2> fractions) {
        const engine::ui::Rect pad = Pad();
        const auto at = [&](engine::Vec2 f) {
            return engine::Vec2(pad.x + pad.width * f.x, pad.y + pad.height * f.y);
        };
        sends.clear();
        engine::Vec2 p = at(fractions[0]);
        Down(p.x, p.y);
        for (size_t i = 1; i < fractions.size(); ++i) {
            DragTo(p, at(fractions[i]), 12);  // a finger's pace: a fifth of a second a leg
            p = at(fractions[i]);
            RunFrames(3);
        }
        Up(p.x, p.y);
        const auto strokes = Strokes();
        EXPECT_EQ(strokes.size(), 1u);
        if (strokes.empty()) return {};

        engine::SceneObject* runner = world_.Instantiate("PlayerView");
        runner->SetName("Player1");
        runner->GetTransform().SetPosition({0, 1.5f, 0});
        SendArgs(EventID::LoadScene, true);
        runner->GetComponent<PlayerView>()->SetLegs(&strokes[0]);
        auto* move = runner->GetComponent<PlayerMove>();
        move->SetEnabled(true);
        RunSeconds(1);  // settle and get going
        const float from = runner->GetTransform().Position().x;
        RunSeconds(3);
        const Run run{move->LegSpeed(), (runner->GetTransform().Position().x - from) / 3.f};
        world_.Destroy(runner);
        RunFrames(1);
        return run;
    }
};

TEST_F(StrokeFeelTest, LongStrokesRunNearTheCapAndShortScribblesRunSlowly) {
    struct Case {
        const char* name;
        std::vector<engine::Vec2> stroke;
        float minLegSpeed, maxLegSpeed;
    };
    const Case cases[] = {
        {"across most of the pad", {{0.12f, 0.55f}, {0.88f, 0.45f}}, 10.5f, 12.f},
        {"the whole width", {{0.02f, 0.5f}, {0.98f, 0.5f}}, 12.f, 12.f},
        {"half the pad", {{0.25f, 0.5f}, {0.75f, 0.5f}}, 6.f, 9.5f},
        {"a wide V", {{0.1f, 0.2f}, {0.5f, 0.85f}, {0.9f, 0.2f}}, 9.f, 12.f},
        {"a short scribble", {{0.45f, 0.5f}, {0.58f, 0.5f}}, 0.5f, 3.f},
    };
    for (const Case& c : cases) {
        const Run run = DrawAndRun(c.stroke);
        std::cout << "[ feel ] " << c.name << ": leg speed " << run.legSpeed << ", average "
                  << run.averageSpeed << " units/s\n";
        EXPECT_GE(run.legSpeed, c.minLegSpeed - 1e-3f) << c.name;
        EXPECT_LE(run.legSpeed, c.maxLegSpeed + 1e-3f) << c.name;
        EXPECT_GT(run.averageSpeed, 0.3f * run.legSpeed) << c.name << ": stuck";
    }
}

}  // namespace
}  // namespace game::testing
