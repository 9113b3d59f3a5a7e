// One frame of a world with many live components and nothing else to do: what the frame loop
// itself (its hooks, its component walks) costs before any game work.
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace {

class Spinner : public engine::Component {
  public:
    float angle = 0;

  protected:
    void Update() override { angle += 1; }
    void FixedUpdate() override { angle += 0.5f; }
};

void BM_FrameOf500Components(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 500; ++i)
        world.CreateObject("Spinner")->AddComponent<Spinner>();
    world.Tick(1.0 / 60);
    for (auto _ : state)
        world.Tick(1.0 / 60);
}
BENCHMARK(BM_FrameOf500Components)->Unit(benchmark::kMicrosecond);

// Coins spun about the vertical every frame, as a race lane is full of them.
class Coin : public engine::Component {
  protected:
    void Update() override {
        GetTransform().Rotate(engine::Vec3(0, 1, 0), 180 * GetWorld().Time().DeltaTime());
    }
};

void BM_FrameOf300SpinningCoins(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 300; ++i)
        world.CreateObject("Coin")->AddComponent<Coin>();
    world.Tick(1.0 / 60);
    for (auto _ : state)
        world.Tick(1.0 / 60);
}
BENCHMARK(BM_FrameOf300SpinningCoins)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// How a frame's cost grows with the runners in it: each a body on two spinning legs, driven
// from its own FixedUpdate, over an 11-piece track of floors, rails and posts per lane. This
// is the engine's share of a race frame (frame loop, physics, transforms), without the game.
class Stride : public engine::Component {
  public:
    engine::Rigidbody* body = nullptr;
    engine::Transform* hub = nullptr;
    float startX = 2;

  protected:
    void FixedUpdate() override {
        hub->Rotate(engine::Vec3(0, 0, 1), -250 * 0.02f);
        body->SetVelocity(engine::Vec3(5.5f, body->Velocity().y, 0));
        const engine::Vec3 p = GetTransform().Position();
        if (p.x > 128 || p.y < -5) {
            GetTransform().SetPosition(engine::Vec3(startX, 1.55f, p.z));
            body->SetVelocity(engine::Vec3(0.f));
        }
    }
};

void Box(engine::World& world, const engine::Vec3& center, const engine::Vec3& size) {
    engine::SceneObject* o = world.CreateObject("Box");
    o->GetTransform().SetPosition(center);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
}

void BM_FrameByRunners(benchmark::State& state) {
    engine::World world;
    engine::Physics& physics = world.Service<engine::Physics>();
    physics.SetGravity(engine::Vec3(0, -30, 0));
    const int runners = int(state.range(0));
    for (int r = 0; r < runners; ++r) {
        const float z = float(r) * 10;
        for (int p = 0; p < 11; ++p) {
            const float x0 = float(p) * 12, top = p % 3 == 1 ? 0.5f : 0.f;
            Box(world, engine::Vec3(x0 + 6, top - 0.5f, z), engine::Vec3(12, 1, 4));
            for (float side : {-2.1f, 2.1f})
                Box(world, engine::Vec3(x0 + 6, top + 0.3f, z + side), engine::Vec3(12, 0.6f, 0.2f));
            for (float at : {2.f, 6.f, 10.f})
                Box(world, engine::Vec3(x0 + at, top + 1, z + 2.6f), engine::Vec3(0.3f, 2, 0.3f));
        }
        engine::SceneObject* root = world.CreateObject("Runner");
        root->GetTransform().SetPosition(engine::Vec3(2, 1.55f, z));
        auto* body = root->AddComponent<engine::Rigidbody>();
        body->SetConstraints(engine::kFreezeRotation | engine::kFreezePositionZ);
        engine::SceneObject* hub = world.CreateObject("LegCenter", root);
        for (float leg : {0.f, 90.f}) {
            engine::SceneObject* point = world.CreateObject("Point", hub);
            point->GetTransform().SetLocalEulerAngles(engine::Vec3(0, 0, leg));
            auto* capsule = point->AddComponent<engine::CapsuleCollider>();
            capsule->SetDirection(0);
            capsule->SetRadius(0.1f);
            capsule->SetHeight(3);
        }
        auto* stride = root->AddComponent<Stride>();
        stride->body = body;
        stride->hub = &hub->GetTransform();
    }
    world.Tick(1.0 / 60);
    for (auto _ : state)
        world.Tick(1.0 / 60);
}
BENCHMARK(BM_FrameByRunners)->Arg(1)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
