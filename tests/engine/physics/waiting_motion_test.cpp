// Moving parts far from every body keep their moves waiting (Physics::MayWait) and make them
// exactly as they would have been once something could meet them: a body, a ray or a picture
// must find them where they would have been without waiting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::CallbackLog;

struct Answers {
    int keep = 0, hurry = 0, move = 0;
};

// Slides its children along +x, each wrapping back by `wrap`: every move depends on the last.
class WaitingSlide : public Component, public WaitingMotion {
  public:
    float speed = 1.5f;
    float wrap = 6;
    Answers* answers = nullptr;
    std::vector<float> kept;

    void CatchUp() override {
        for (float dt : kept)
            Move(dt);
        kept.clear();
    }

  protected:
    void Update() override {
        const float dt = GetWorld().Time().DeltaTime();
        switch (GetWorld().Service<Physics>().MayWait(*this, *Owner(), wrap)) {
            case WaitAnswer::Keep:
                ++answers->keep;
                kept.push_back(dt);
                return;
            case WaitAnswer::Hurry:
                ++answers->hurry;
                kept.push_back(dt);
                // The oldest first.
                Move(kept.front());
                kept.erase(kept.begin());
                return;
            case WaitAnswer::Move:
                ++answers->move;
                EXPECT_TRUE(kept.empty()) << "told to move before its kept moves were made";
                Move(dt);
        }
    }

  private:
    void Move(float dt) {
        for (size_t i = 0; i < Owner()->ChildCount(); ++i) {
            Transform& t = Owner()->Child(i)->GetTransform();
            Vec3 p = t.LocalPosition() + Vec3(speed * dt, 0, 0);
            if (p.x > wrap) p.x -= wrap;
            t.SetLocalPosition(p);
        }
    }
};

class Drive : public Component {
  protected:
    void FixedUpdate() override {
        auto* body = Owner()->GetComponent<Rigidbody>();
        body->SetVelocity(Vec3(11, body->Velocity().y, 0));
    }
};

// A long floor of conveyors and a runner driven over them; the frame rate changes on the way.
struct Track {
    std::vector<std::string> calls;
    World world;
    Physics& physics;
    Rigidbody* runner = nullptr;
    std::vector<WaitingSlide*> slides;
    Answers answers;

    explicit Track(bool headlessRenderer) : physics(world.Service<Physics>()) {
        legrace::testing::CheckPhysicsSyncs(physics);
        // A renderer that draws nothing says nobody looks; without one, nothing may wait.
        if (headlessRenderer) world.Service<RenderSystem>();
        physics.SetGravity(Vec3(0, -30, 0));
        testing::MakeBox(world, "Floor", Vec3(150, -0.5f, 0), Vec3(310, 1, 4));
        for (float x = 15; x < 300; x += 25) {
            SceneObject* conveyor = testing::MakeObject(world, "Conveyor", Vec3(x, 0, 0));
            WaitingSlide* slide = conveyor->AddComponent<WaitingSlide>();
            slide->answers = &answers;
            slides.push_back(slide);
            for (int i = 0; i < 6; ++i)
                testing::MakeBox(world, "Slat", Vec3(float(i) + 0.5f, 0.075f, 0), Vec3(0.94f, 0.15f, 3.8f),
                                 conveyor);
        }
        SceneObject* o = testing::MakeObject(world, "Runner", Vec3(1, 0.6f, 0));
        o->AddComponent<SphereCollider>()->SetRadius(0.5f);
        runner = o->AddComponent<Rigidbody>();
        runner->SetConstraints(kFreezeRotation | kFreezePositionZ);
        o->AddComponent<Drive>();
        auto* log = o->AddComponent<CallbackLog>();
        log->label = "runner";
        log->out = &calls;
    }

    // Ends with every slat where it is, all kept moves made unless `settle` is false.
    std::vector<std::string> Run(int frames, bool settle = true) {
        std::vector<std::string> out;
        for (int f = 0; f < frames; ++f) {
            world.Tick(f < 700 ? 1.0 / 60 : 1.0 / 45);
            for (std::string& call : calls)
                out.push_back(std::to_string(f) + " " + call);
            calls.clear();
            char line[200];
            const Vec3 p = runner->GetTransform().Position();
            std::snprintf(line, sizeof line, "%d %a %a %a", f, p.x, p.y, runner->Velocity().x);
            out.push_back(line);
            if (f % 97 == 0) {
                // A ray far down the track sees the slats where they would be.
                RaycastHit hit;
                const bool got = physics.Raycast(Vec3(265.2f, 5, 0), Vec3(0, -1, 0), &hit);
                std::snprintf(line, sizeof line, "%d ray %d %a", f, got, got ? hit.point.y : 0.f);
                out.push_back(line);
            }
        }
        if (!settle) return out;
        for (WaitingSlide* s : slides) {
            s->CatchUp();
            for (size_t i = 0; i < s->Owner()->ChildCount(); ++i)
                out.push_back("slat " +
                              std::to_string(s->Owner()->Child(i)->GetTransform().LocalPosition().x));
        }
        return out;
    }
};

TEST(WaitingMotion, NothingMetShowsThatMovesWaited) {
    Track eager(false), lazy(true);
    const std::vector<std::string> expected = eager.Run(1200);
    const std::vector<std::string> got = lazy.Run(1200);
    EXPECT_THAT(expected, ::testing::Contains(::testing::HasSubstr("runner CollisionEnter Slat")));
    // Without a renderer every move is made at once; headless, most wait, and the runner's
    // approach catches them up a little at a time.
    EXPECT_EQ(eager.answers.keep + eager.answers.hurry, 0);
    EXPECT_GT(lazy.answers.keep, lazy.answers.move);
    EXPECT_GT(lazy.answers.hurry, 0);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], expected[i]) << "line " << i;
}

TEST(WaitingMotion, NothingWaitsWhenFarCollidersMayNot) {
    Track track(true);
    track.physics.SetDeferFarColliders(false);
    track.Run(30);
    EXPECT_EQ(track.answers.keep + track.answers.hurry, 0);
}

TEST(WaitingMotion, AMotionThatGoesAwayIsForgotten) {
    Track track(true);
    track.Run(10, false);
    ASSERT_FALSE(track.slides.back()->kept.empty());
    track.world.Destroy(track.slides.back()->Owner());
    track.slides.pop_back();
    // The next step and a ray must not reach for it; the ray meets the floor where it was.
    track.Run(10);
    RaycastHit hit;
    ASSERT_TRUE(track.physics.Raycast(Vec3(293.f, 5, 0), Vec3(0, -1, 0), &hit));
    EXPECT_EQ(hit.collider->Owner()->Name(), "Floor");
}

}  // namespace
}  // namespace engine
