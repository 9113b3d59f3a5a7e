// A runner on spinning legs, as the game builds one: a body that cannot turn and stays in its
// lane, two capsule legs crossed on a hub that is turned every frame, a horizontal speed set
// every step. The leg colliders alone must carry it up a step, over a gap, and along the flat
// at the height the legs reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

constexpr float kLegHeight = 3.f;  // end to end: each leg reaches 1.5 from the hub
constexpr float kLegRadius = 0.1f;
constexpr float kReach = kLegHeight / 2;
constexpr float kRotSpeed = 250.f;  // degrees per second, as the game spins its legs

// The runner's motion: spin each frame, drive each step.
class Legs : public Component {
  public:
    SceneObject* hub = nullptr;
    Rigidbody* body = nullptr;
    float speed = 0;
    int steps = 0;

  protected:
    void Update() override {
        hub->GetTransform().Rotate(Vec3(0, 0, 1), -kRotSpeed * GetWorld().Time().DeltaTime());
    }
    void FixedUpdate() override {
        ++steps;
        body->SetVelocity(Vec3(speed, body->Velocity().y, 0));
    }
};

struct Sample {
    float x, height, reach;
};

class RunnerTest : public PhysicsTest, public ::testing::WithParamInterface<float> {
  protected:
    static constexpr float kStepAt = 10, kStepUp = 0.5f, kGapFrom = 20, kGapTo = 21, kEnd = 36;

    RunnerTest() {
        physics.SetGravity(Vec3(0, -30, 0));
        // One long box per level, so that no seam lies under the flat runs.
        Box("Start", Vec3(kStepAt / 2 - 5, -0.5f, 0), Vec3(kStepAt + 10, 1, 4));
        Box("Step", Vec3((kStepAt + kGapFrom) / 2, kStepUp - 0.5f, 0), Vec3(kGapFrom - kStepAt, 1, 4));
        Box("Far", Vec3((kGapTo + kEnd + 10) / 2, kStepUp - 0.5f, 0), Vec3(kEnd + 10 - kGapTo, 1, 4));
    }

    // Top of the track under x, or -inf over the gap.
    static float TopAt(float x) {
        if (x < kStepAt) return 0;
        if (x < kGapFrom) return kStepUp;
        if (x < kGapTo) return -INFINITY;
        return kStepUp;
    }
    // How far below the hub the lower of the crossed legs reaches, with the hub turned by angle.
    static float ReachAt(float degrees) {
        const float a = glm::radians(degrees);
        return (kReach - kLegRadius) * std::max(std::abs(std::sin(a)), std::abs(std::cos(a))) + kLegRadius;
    }

    Legs* Build(float startAngle) {
        SceneObject* runner = Object("Runner", Vec3(0, kReach + 0.05f, 0));
        Rigidbody* body = runner->AddComponent<Rigidbody>();
        body->SetConstraints(kFreezeRotation | kFreezePositionZ);
        SceneObject* hub = Object("LegCenter", Vec3(0.f), runner);
        hub->GetTransform().SetLocalEulerAngles(Vec3(0, 0, startAngle));
        for (auto [name, z, turn] :
             {std::tuple{"RightPoint", 0.55f, 0.f}, std::tuple{"LeftPoint", -0.55f, 90.f}}) {
            SceneObject* point = Object(name, Vec3(0, 0, z), hub);
            point->GetTransform().SetLocalEulerAngles(Vec3(0, 0, turn));
            auto* leg = point->AddComponent<CapsuleCollider>();
            leg->SetDirection(0);
            leg->SetRadius(kLegRadius);
            leg->SetHeight(kLegHeight);
        }
        Legs* legs = runner->AddComponent<Legs>();
        legs->hub = hub;
        legs->body = body;
        // As the game drives it: 0.84 of the reach times the spin in radians.
        legs->speed = kReach * glm::radians(2 * kRotSpeed) * 0.42f;
        return legs;
    }
};

TEST_P(RunnerTest, ClimbsAStepAndCrossesAGapOnItsSpinningLegs) {
    Legs* legs = Build(GetParam());
    Listen(legs->Owner(), "runner");
    const Transform& t = legs->body->GetTransform();
    std::vector<Sample> samples;
    float lowest = INFINITY;
    const double dt = 1.0 / 60;
    for (int frame = 0; frame < 60 * 8 && t.Position().x < kEnd; ++frame) {
        // The legs a step stands on are where the last frame turned them.
        const float angle = legs->hub->GetTransform().LocalEulerAngles().z;
        const int steps = legs->steps;
        world.Tick(dt);
        if (legs->steps == steps) continue;
        const Vec3 p = t.Position();
        ASSERT_EQ(p.z, 0.f);
        const float top = std::max(TopAt(p.x - kReach), TopAt(p.x + kReach));
        lowest = std::min(lowest, p.y - top);
        samples.push_back({p.x, p.y - TopAt(p.x), ReachAt(angle)});
    }
    const float seconds = float(samples.size()) * kStep;
    // It got to the end, at not much less than its driven speed, step and gap included.
    EXPECT_GE(t.Position().x, kEnd) << "stuck after " << seconds << " s";
    EXPECT_LT(seconds, 1.25f * kEnd / legs->speed);
    // It never sank into the track, nor fell into the gap.
    EXPECT_GT(lowest, kLegRadius * 0.5f);
    // Over flat ground, away from the edges, the hub rides at the height the legs reach.
    auto flat = [](float x) {
        const float margin = kReach + 0.5f;
        return (x > 1 && x < kStepAt - margin) || (x > kStepAt + margin && x < kGapFrom - margin) ||
               (x > kGapTo + margin && x < kEnd);
    };
    float worst = 0;
    int flatSamples = 0;
    for (const Sample& s : samples) {
        if (!flat(s.x)) continue;
        ++flatSamples;
        worst = std::max(worst, std::abs(s.height - s.reach));
    }
    EXPECT_GT(flatSamples, 100);
    EXPECT_LE(worst, 0.1f);
    // And x only ever goes forwards, bar the odd bump at the step.
    int backwards = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        backwards += samples[i].x < samples[i - 1].x - 1e-3f;
    EXPECT_LE(backwards, 3);
    // Each leg touches down once per half turn; a jittering leg would begin and end contacts
    // every few steps.
    const float turns = kRotSpeed * seconds / 360;
    const auto begins = std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.find("CollisionEnter") != std::string::npos;
    });
    EXPECT_LE(begins, long(2 * 2 * turns) + 12);
}

INSTANTIATE_TEST_SUITE_P(StartAngles, RunnerTest, ::testing::Values(0.f, 20.f, 45.f, 70.f),
                         [](const auto& info) { return "Turned" + std::to_string(int(info.param)); });

}  // namespace
}  // namespace engine
