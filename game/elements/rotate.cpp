#include "game/elements/rotate.h"

#include <bit>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

void Rotate::Start() {
    angle = GetTransform().EulerAngles();
    physics_ = GetWorld().FindService<engine::Physics>();
}

// Accumulating the yaw rather than turning by a step keeps x and z exactly as placed; and as
// the turn is made from the angle alone, the kept steps need only be added, not turned by.
void Rotate::Update() {
    const float step = RotSpeed * GetWorld().Time().DeltaTime();
    if (physics_ && runCount_ < kMaxRuns &&
        physics_->MayWait(*this, *Owner(), 0) != engine::WaitAnswer::Move) {
        if (runCount_ == 0 ||
            std::bit_cast<uint32_t>(runs_[runCount_ - 1].step) != std::bit_cast<uint32_t>(step))
            runs_[runCount_++] = {step, 0};
        ++runs_[runCount_ - 1].count;
        return;
    }
    if (physics_) physics_->StopWaiting(*this);
    CatchUp();
    angle.y += step;
    GetTransform().SetEulerAngles(angle);
}

void Rotate::CatchUp() {
    if (runCount_ == 0) return;
    for (size_t r = 0; r < runCount_; ++r)
        for (uint64_t i = 0; i < runs_[r].count; ++i)
            angle.y += runs_[r].step;
    runCount_ = 0;
    GetTransform().SetEulerAngles(angle);
}

}  // namespace game
