// One frame of a world with many live components and nothing else to do: what the frame loop
// itself (its hooks, its component walks) costs before any game work.
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/world.h"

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

}  // namespace
