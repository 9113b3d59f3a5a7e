// Turns of what is only looked at wait while nothing draws; whenever something may see the
// object, it must stand exactly, to the bit, where it would stand had it turned every frame.
#include "engine/render/look_only_turn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

// A back end that draws, into nothing.
class DrawingBackend final : public NullBackend {
  public:
    bool Draws() const override { return true; }
    int TargetWidth() const override { return 64; }
    int TargetHeight() const override { return 64; }
};

bool Same(const Quat& a, const Quat& b) {
    return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
}

// Angles as a race hands them over: runs of one frame length, and many changes of time scale,
// more than the turns keep runs for.
std::vector<float> Angles() {
    std::vector<float> angles;
    for (int i = 0; i < 150; ++i)
        for (int k = 0; k < 1 + i % 3; ++k)
            angles.push_back(i % 2 ? 2.f : 120.f / (20.f + float(i)));
    return angles;
}

class LookOnlyTurnTest : public ::testing::Test {
  protected:
    LookOnlyTurnTest() { renderer_.SetBackend(nullptr); }

    Transform& Placed(const std::string& name) {
        Transform& t = world_.CreateObject(name)->GetTransform();
        t.SetLocalEulerAngles({10, 20, 30});
        return t;
    }

    World world_;
    RenderSystem& renderer_ = world_.Service<RenderSystem>();
};

TEST_F(LookOnlyTurnTest, KeptTurnsAreMadeExactlyWhenSomethingMaySeeThem) {
    enum class Seen { NextTurnWhileDrawing, DrawnFrame, CatchUp };
    struct Case {
        const char* name;
        Seen seen;
        Vec3 axis;
    };
    const Case cases[] = {
        {"the next turn once a back end draws", Seen::NextTurnWhileDrawing, {0, 1, 0}},
        {"a drawn frame, without a turn", Seen::DrawnFrame, {0, 1, 0}},
        {"asked to catch up", Seen::CatchUp, {0, 1, 0}},
        {"about an axis not of unit length", Seen::DrawnFrame, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer_.SetBackend(nullptr);
        Transform& turned = Placed("Turned");
        Transform& twin = Placed("Twin");
        LookOnlyTurn turn(c.axis);
        for (float degrees : Angles()) {
            turn.Turn(turned, degrees);
            twin.Rotate(c.axis, degrees);
        }
        EXPECT_GT(turn.Kept(), 0u) << "nothing waited while nothing drew";
        EXPECT_FALSE(Same(turned.LocalRotation(), twin.LocalRotation())) << "the turns were made, not kept";
        switch (c.seen) {
            case Seen::NextTurnWhileDrawing:
                renderer_.SetBackend(std::make_unique<DrawingBackend>());
                turn.Turn(turned, 3.5f);
                twin.Rotate(c.axis, 3.5f);
                break;
            case Seen::DrawnFrame:
                renderer_.SetBackend(std::make_unique<DrawingBackend>());
                renderer_.RenderFrame();
                break;
            case Seen::CatchUp:
                turn.CatchUp();
                break;
        }
        EXPECT_EQ(turn.Kept(), 0u);
        const Quat q = turned.LocalRotation(), e = twin.LocalRotation();
        EXPECT_TRUE(Same(q, e)) << q.w << " " << q.x << " " << q.y << " " << q.z << " against " << e.w << " "
                                << e.x << " " << e.y << " " << e.z;
        world_.Destroy(&turned.Owner());
        world_.Destroy(&twin.Owner());
    }
}

// A world without a renderer may be looked at in other ways (a test, a tool): nothing waits.
TEST(LookOnlyTurn, WithoutARendererEveryTurnIsMadeAtOnce) {
    World world;
    ASSERT_EQ(world.FindService<RenderSystem>(), nullptr);
    Transform& turned = world.CreateObject("Turned")->GetTransform();
    Transform& twin = world.CreateObject("Twin")->GetTransform();
    LookOnlyTurn turn;
    for (float degrees : {1.f, 1.f, 7.25f}) {
        turn.Turn(turned, degrees);
        twin.Rotate(Vec3(0, 1, 0), degrees);
        EXPECT_EQ(turn.Kept(), 0u);
        EXPECT_TRUE(Same(turned.LocalRotation(), twin.LocalRotation()));
    }
}

// A turn that goes away while it waits leaves the others to be made at the next drawn frame.
TEST_F(LookOnlyTurnTest, ATurnThatGoesAwayWhileItWaitsIsForgotten) {
    Transform& kept = Placed("Kept");
    Transform& twin = Placed("Twin");
    std::vector<std::unique_ptr<LookOnlyTurn>> turns;
    for (int i = 0; i < 3; ++i)
        turns.push_back(std::make_unique<LookOnlyTurn>());
    Transform& gone = Placed("Gone");
    for (int frame = 0; frame < 5; ++frame) {
        turns[0]->Turn(gone, 4);
        turns[1]->Turn(kept, 4);
        turns[2]->Turn(gone, 4);
        twin.Rotate(Vec3(0, 1, 0), 4);
    }
    turns[0].reset();
    turns[2].reset();
    renderer_.SetBackend(std::make_unique<DrawingBackend>());
    renderer_.RenderFrame();
    EXPECT_EQ(turns[1]->Kept(), 0u);
    EXPECT_TRUE(Same(kept.LocalRotation(), twin.LocalRotation()));
}

}  // namespace
}  // namespace engine
