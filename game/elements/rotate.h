#pragma once
// A decoration that turns about the world's vertical, keeping the tilt it was placed with. Far
// from every runner, with nothing drawn, its turns wait (engine::Physics::MayWait).
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace game {

class Rotate : public engine::Component, public engine::WaitingMotion {
  public:
    float RotSpeed = 100;
    engine::Vec3 angle{0.f};

    void CatchUp() override;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Physics* physics_ = nullptr;
    // The yaw steps kept waiting, in runs of one step: each is added as the frame would have.
    struct Run {
        float step = 0;
        uint64_t count = 0;
    };
    static constexpr size_t kMaxRuns = 64;
    std::array<Run, kMaxRuns> runs_{};
    size_t runCount_ = 0;
};

}  // namespace game
