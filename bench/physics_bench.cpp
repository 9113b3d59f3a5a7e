// One physics step of two runners on spinning legs, each on its own lane of an 11-piece track
// (about 150 boxes in all): through the engine's physics layer, and the same scene stepped by
// Bullet alone. The difference is what the layer's bookkeeping costs per step.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bullet_baseline.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_listener.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace {

using bench::BulletBaseline;
using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr float kRotSpeed = 250;
constexpr float kLegHeight = 3, kLegRadius = 0.1f, kReach = kLegHeight / 2;
constexpr float kPiece = 12;
constexpr int kPieces = 11;
constexpr float kLanes[] = {0, 10};
// About 5.5 units a second: 1.5 * 500 degrees in radians (8.73) * 0.42, or 0.11 units a step.
const float kSpeed = kReach * (2 * kRotSpeed * 0.017453292f) * 0.42f;

const std::vector<BulletBaseline::Leg> kLegs = {{0.55f, 0, kLegRadius, kLegHeight},
                                                {-0.55f, 90, kLegRadius, kLegHeight}};

// Pieces of floor, some with a gap or a step, with rails and posts beside them.
std::vector<BulletBaseline::Box> Track() {
    // Each lane gets 69 boxes: 8 whole floors, 3 split ones of two boxes each, 22 rails and 33
    // posts, so 138 for both lanes.
    std::vector<BulletBaseline::Box> boxes;
    for (float z : kLanes) {
        for (int p = 0; p < kPieces; ++p) {
            const float x0 = p * kPiece;
            // Pieces 1, 4, 7 and 10 stand half a unit higher; piece 10 is also one of the split
            // ones.
            const float top = p % 3 == 1 ? 0.5f : 0.f;
            if (p % 4 == 2) {  // a one-unit gap in the middle
                // The halves cover x0 to x0 + 5.5 and x0 + 6.5 to x0 + 12. Floors are one unit
                // thick and centred half a unit under top, so the walking surface is at top
                // itself.
                boxes.push_back({Vec3(x0 + 2.75f, top - 0.5f, z), Vec3(5.5f, 1, 4)});
                boxes.push_back({Vec3(x0 + 9.25f, top - 0.5f, z), Vec3(5.5f, 1, 4)});
            } else {
                boxes.push_back({Vec3(x0 + 6, top - 0.5f, z), Vec3(kPiece, 1, 4)});
            }
            for (float side : {-2.1f, 2.1f})
                boxes.push_back({Vec3(x0 + 6, top + 0.3f, z + side), Vec3(kPiece, 0.6f, 0.2f)});
            for (float at : {2.f, 6.f, 10.f})
                boxes.push_back({Vec3(x0 + at, top + 1, z + 2.6f), Vec3(0.3f, 2, 0.3f)});
        }
    }
    return boxes;
}

// 12 * 11 - 4 = 128, so a runner is sent back before it runs off the last piece.
constexpr float kTrackEnd = kPiece * kPieces - 4;
Vec3 Start(float lane) {
    // An upright leg reaches 1.5 below the hub, so a height of 1.55 leaves its tip 0.05 above the
    // first floor, whose top is 0.
    return Vec3(2, kReach + 0.05f, lane);
}

// Stands in for the game's runner motion, which hears the legs' contacts.
class Ears : public engine::Component, public engine::CollisionListener {
  public:
    int heard = 0;
    void OnCollisionEnter(const engine::Collision&) override { ++heard; }
    void OnCollisionExit(const engine::Collision&) override { ++heard; }
};

// A runner on the legs of kLegs: its body and the hub the legs spin on.
struct BenchRunner {
    engine::Rigidbody* body;
    engine::Transform* hub;
};
BenchRunner AddRunner(engine::World& world, float lane) {
    engine::SceneObject* root = world.CreateObject("Runner");
    root->GetTransform().SetPosition(Start(lane));
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetConstraints(engine::kFreezeRotation | engine::kFreezePositionZ);
    root->AddComponent<Ears>();
    engine::SceneObject* hub = world.CreateObject("LegCenter", root);
    for (const auto& leg : kLegs) {
        engine::SceneObject* point = world.CreateObject("Point", hub);
        point->GetTransform().SetLocalPosition(Vec3(0, 0, leg.z));
        point->GetTransform().SetLocalEulerAngles(Vec3(0, 0, leg.degrees));
        auto* capsule = point->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(0);
        capsule->SetRadius(leg.radius);
        capsule->SetHeight(leg.height);
    }
    return {body, &hub->GetTransform()};
}

void BM_PhysicsLayerStep(benchmark::State& state) {
    engine::World world;
    engine::Physics& physics = world.Service<engine::Physics>();
    physics.SetGravity(Vec3(0, -30, 0));
    for (const auto& b : Track()) {
        engine::SceneObject* o = world.CreateObject("Box");
        o->GetTransform().SetPosition(b.center);
        o->AddComponent<engine::BoxCollider>()->SetSize(b.size);
    }
    std::vector<BenchRunner> runners;
    for (float lane : kLanes)
        runners.push_back(AddRunner(world, lane));
    double travelled = 0;
    for (auto _ : state) {
        for (BenchRunner& r : runners) {
            r.hub->Rotate(Vec3(0, 0, 1), -kRotSpeed * kStep);
            r.body->SetVelocity(Vec3(kSpeed, r.body->Velocity().y, 0));
        }
        physics.Step(kStep);
        for (BenchRunner& r : runners) {
            const Vec3 p = r.body->GetTransform().Position();
            if (p.x > kTrackEnd || p.y < -5) {
                travelled += p.x - Start(p.z).x;
                r.body->GetTransform().SetPosition(Start(p.z));
                r.body->SetVelocity(Vec3(0.f));
            }
        }
    }
    for (BenchRunner& r : runners)
        travelled += r.body->GetTransform().Position().x - Start(0).x;
    // How far a runner gets per step, to show that both scenes run the same race.
    state.counters["progress"] = travelled / (double(state.iterations()) * runners.size()) / (kSpeed * kStep);
}
BENCHMARK(BM_PhysicsLayerStep);

void BM_BulletAloneStep(benchmark::State& state) {
    BulletBaseline scene(Track(), Vec3(0, -30, 0));
    std::vector<int> runners;
    for (float lane : kLanes)
        runners.push_back(scene.AddRunner(Start(lane), kLegs));
    double travelled = 0;
    for (auto _ : state) {
        scene.Step(kStep, -kRotSpeed * kStep, kSpeed);
        for (int r : runners) {
            const Vec3 p = scene.Position(r);
            if (p.x > kTrackEnd || p.y < -5) {
                travelled += p.x - Start(p.z).x;
                scene.Teleport(r, Start(p.z));
            }
        }
    }
    for (int r : runners)
        travelled += scene.Position(r).x - Start(0).x;
    // 1 means full commanded speed: two runners covering 220 units between them in 1000 iterations
    // average 0.11 a step each.
    state.counters["progress"] = travelled / (double(state.iterations()) * runners.size()) / (kSpeed * kStep);
}
BENCHMARK(BM_BulletAloneStep);

// A floor piece whose collider is repeated many times on its one object, with a runner on
// spinning legs running over it: every touch of a leg meets every copy at once. The time per
// collider per step should stay flat as the count grows.
void BM_CollidersOnOneObject(benchmark::State& state) {
    const int count = int(state.range(0));
    engine::World world;
    engine::Physics& physics = world.Service<engine::Physics>();
    physics.SetGravity(Vec3(0, -30, 0));
    engine::SceneObject* floor = world.CreateObject("Floor");
    floor->GetTransform().SetPosition(Vec3(6 * kPieces, -0.5f, 0));
    for (int i = 0; i < count; ++i)
        floor->AddComponent<engine::BoxCollider>()->SetSize(Vec3(kPiece * kPieces, 1, 4));
    const BenchRunner runner = AddRunner(world, 0);
    for (auto _ : state) {
        runner.hub->Rotate(Vec3(0, 0, 1), -kRotSpeed * kStep);
        runner.body->SetVelocity(Vec3(kSpeed, runner.body->Velocity().y, 0));
        physics.Step(kStep);
        const Vec3 p = runner.body->GetTransform().Position();
        if (p.x > kTrackEnd || p.y < -5) {
            runner.body->GetTransform().SetPosition(Start(0));
            runner.body->SetVelocity(Vec3(0.f));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollidersOnOneObject)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond);

// Tearing a track down: every static collider removed in one frame. Time per collider should
// stay flat as the track grows.
void BM_TearDownColliders(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        engine::World world;
        world.Service<engine::Physics>();
        engine::SceneObject* track = world.CreateObject("Track");
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* o = world.CreateObject("Box", track);
            o->GetTransform().SetPosition(Vec3(float(i % 50) * 2, 0, float(i / 50) * 2));
            o->AddComponent<engine::BoxCollider>();
        }
        world.Tick(0.02);
        state.ResumeTiming();
        world.Destroy(track);
        world.Tick(0.02);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TearDownColliders)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
