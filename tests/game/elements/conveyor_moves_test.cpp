// A conveyor moves its children on copies and keeps moves waiting while nothing can meet them;
// either way every child must end up, to the last bit, where moving it by Transform::Translate
// frame by frame leaves it. The twin here is moved that plain way.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_system.h"
#include "game/elements/transform_port.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

struct Setting {
    Vec3 left, right, offset;
    float speed;
};

// The conveyor's rule, each child translated in its own frame every move.
void PlainMove(SceneObject& conveyor, const Setting& s, float dt) {
    for (size_t i = 0; i < conveyor.ChildCount(); ++i) {
        Transform& c = conveyor.Child(i)->GetTransform();
        const Vec3 toEnd = s.right - c.LocalPosition();
        const float d = glm::length(toEnd);
        const Vec3 dir = d > 0 ? toEnd / d : Vec3(0.f);
        if (-0.1f < d && d < 0.1f) {
            const Transform* last = nullptr;
            float farthest = -1;
            for (size_t j = 0; j < conveyor.ChildCount(); ++j) {
                const Transform& t = conveyor.Child(j)->GetTransform();
                if (const float dj = glm::distance(s.right, t.LocalPosition()); dj >= farthest) {
                    last = &t;
                    farthest = dj;
                }
            }
            c.SetLocalPosition(last->LocalPosition() + s.offset);
        }
        c.Translate(dir * s.speed * dt, engine::Space::Self);
    }
}

using Slats = std::vector<uint32_t>;  // every child's local position, as bits

Slats BitsOf(const SceneObject& conveyor) {
    Slats bits;
    for (size_t i = 0; i < conveyor.ChildCount(); ++i) {
        const Vec3& p = conveyor.Child(i)->GetTransform().LocalPosition();
        for (int k = 0; k < 3; ++k)
            bits.push_back(std::bit_cast<uint32_t>(p[k]));
    }
    return bits;
}

// A tilted, unevenly scaled conveyor under a turned parent, its children turned each their own
// way (one with a child of its own), spaced so that they wrap at different frames.
SceneObject* BuildConveyor(engine::World& world, const Setting& s, bool withPort) {
    SceneObject* base = world.CreateObject("Base");
    base->GetTransform().SetLocalPosition({40.3f, 1.7f, -2.1f});
    base->GetTransform().SetLocalEulerAngles({0, 37, 5});
    base->GetTransform().SetLocalScale({1.5f, 1, 0.8f});
    SceneObject* conveyor = world.CreateObject("Conveyor", base);
    conveyor->GetTransform().SetLocalEulerAngles({10, -20, 0});
    conveyor->GetTransform().SetLocalScale({1.2f, 0.9f, 1.1f});
    if (withPort) {
        auto* port = conveyor->AddComponent<TransformPort>();
        port->LeftPos = s.left;
        port->RightPos = s.right;
        port->Offset = s.offset;
        port->Speed = s.speed;
    }
    for (int i = 0; i < 7; ++i) {
        SceneObject* slat = world.CreateObject("Slat", conveyor);
        slat->GetTransform().SetLocalPosition({-1.31f * float(i) - 0.05f, 0.01f * float(i), 0});
        slat->GetTransform().SetLocalEulerAngles({0, 0, 13.f * float(i)});
        slat->AddComponent<engine::BoxCollider>()->SetSize({1.2f, 0.15f, 3.8f});
        if (i == 3) world.CreateObject("Bolt", slat)->GetTransform().SetLocalPosition({0, 0.1f, 0});
    }
    return conveyor;
}

float FrameTime(int frame) {
    return frame < 300 ? 1.f / 60 : frame < 520 ? 1.f / 45 : frame < 600 ? 1.f / 30 : 1.f / 60;
}

TEST(ConveyorMovesTest, KeptOrNotEveryChildEndsWhereTranslatingItFrameByFrameWould) {
    struct Case {
        const char* name;
        bool renderer;  // a renderer that draws nothing lets moves wait
        bool body;      // a body passes by: kept moves are hurried, then made every frame
        bool rays;      // rays now and then catch every kept move up
    };
    const Setting setting{{-9, 0, 0}, {0, 0, 0}, {-1.3f, 0.02f, 0}, 3.7f};
    for (const Case& c : {Case{"every frame", false, false, false}, Case{"kept", true, false, true},
                          Case{"hurried", true, true, false}}) {
        SCOPED_TRACE(c.name);
        engine::World world;
        engine::Physics& physics = world.Service<engine::Physics>();
        if (c.renderer) world.Service<engine::RenderSystem>();
        SceneObject* moved = BuildConveyor(world, setting, true);
        // In the same place: the rounding of each move depends on where the conveyor is.
        SceneObject* twin = BuildConveyor(world, setting, false);
        engine::Rigidbody* body = nullptr;
        if (c.body) {
            SceneObject* o = world.CreateObject("Runner");
            o->GetTransform().SetPosition({-250, 4, 3});
            o->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
            body = o->AddComponent<engine::Rigidbody>();
            body->SetUseGravity(false);
        }
        // Where the twin was after each frame: the conveyor must be at one of them, never
        // behind where it was, and at the last one whenever it may not wait.
        std::vector<Slats> history{BitsOf(*twin)};
        size_t at = 0;
        int kept = 0, hurried = 0, caughtUp = 0;
        for (int f = 0; f < 900; ++f) {
            if (body) body->SetVelocity({30, 0, 0});
            const float dt = FrameTime(f);
            world.Tick(dt);
            PlainMove(*twin, setting, dt);
            history.push_back(BitsOf(*twin));
            if (c.rays && f % 97 == 96) {
                physics.Raycast({0, 50, 0}, {0, -1, 0});
                ASSERT_EQ(BitsOf(*moved), history.back()) << "after the ray of frame " << f;
            }
            const Slats now = BitsOf(*moved);
            size_t next = at;
            while (next < history.size() && history[next] != now)
                ++next;
            ASSERT_LT(next, history.size()) << "frame " << f << ": a place the plain moves never reach";
            const size_t lagBefore = history.size() - 2 - at, lag = history.size() - 1 - next;
            if (lag > lagBefore) ++kept;
            if (lag > 0 && lag < lagBefore) ++hurried;
            if (lag == 0 && lagBefore > 0) ++caughtUp;
            if (!c.renderer) {
                ASSERT_EQ(lag, 0u) << "frame " << f;
            }
            at = next;
        }
        moved->GetComponent<TransformPort>()->CatchUp();
        EXPECT_EQ(BitsOf(*moved), history.back());
        if (c.renderer) {
            EXPECT_GT(kept, 100);
            EXPECT_GT(caughtUp, 0);
        }
        if (c.body) {
            EXPECT_GT(hurried, 10);
        }
    }
}

}  // namespace
}  // namespace game
