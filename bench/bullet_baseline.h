#pragma once
// A scene of static boxes and spinning-leg runners stepped by Bullet directly, with none of the
// physics layer's bookkeeping: the yardstick the physics benchmark measures the layer against.
// Benchmark-only, so it is built with the benchmarks and not into the engine.
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace bench {

using engine::Vec3;

class BulletBaseline {
  public:
    struct Box {
        Vec3 center;
        Vec3 size;
    };
    // Legs are capsules along X through the hub, each turned about the axle by its own angle.
    struct Leg {
        float z;
        float degrees;
        float radius;
        float height;
    };

    BulletBaseline(const std::vector<Box>& boxes, const Vec3& gravity);
    ~BulletBaseline();
    BulletBaseline(const BulletBaseline&) = delete;
    BulletBaseline& operator=(const BulletBaseline&) = delete;

    // A body that cannot turn nor leave its lane; returns its index.
    int AddRunner(const Vec3& position, const std::vector<Leg>& legs);
    // Turns every runner's hub by this much, sets each one's speed along x, and steps once.
    void Step(float dt, float hubDegrees, float speed);
    Vec3 Position(int runner) const;
    void Teleport(int runner, const Vec3& position);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bench
