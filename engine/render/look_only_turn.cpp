#include "engine/render/look_only_turn.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

LookOnlyTurn::~LookOnlyTurn() {
    if (waitingIn_) waitingIn_->ForgetTurn(*this);
}

uint64_t LookOnlyTurn::Kept() const {
    uint64_t kept = 0;
    for (size_t r = 0; r < runCount_; ++r)
        kept += runs_[r].count;
    return kept;
}

void LookOnlyTurn::TurnAnew(Transform& transform, float degrees) {
    if (turned_ != &transform) {
        CatchUp();
        turned_ = &transform;
    }
    const bool newStep = !stepMade_ || std::bit_cast<uint32_t>(degrees) != std::bit_cast<uint32_t>(degrees_);
    if (newStep) {
        stepMade_ = true;
        degrees_ = degrees;
        // Exactly the rotation Transform::Rotate makes of the same axis and angle.
        step_ = glm::dot(axis_, axis_) == 1.f ? glm::angleAxis(glm::radians(degrees), axis_)
                                              : AngleAxis(degrees, axis_);
    }
    if (!renderer_) renderer_ = transform.Owner().GetWorld().FindService<RenderSystem>();
    if (!renderer_ || renderer_->Backend().Draws()) {
        CatchUp();
        transform.SetLocalRotation(transform.LocalRotation() * step_);
        return;
    }
    if (runCount_ == 0 || newStep) {
        if (runCount_ == kMaxRuns) CatchUp();
        runs_[runCount_++] = {step_, 0};
    }
    ++runs_[runCount_ - 1].count;
    if (!waitingIn_) renderer_->KeepTurn(*this);
}

void LookOnlyTurn::CatchUp() {
    if (waitingIn_) waitingIn_->ForgetTurn(*this);
    if (runCount_ == 0) return;
    // Turn by turn as SetLocalRotation would have made them (it normalises what it is given),
    // but on a copy: the transform hears of the last only. A long wait took a frame's whole
    // budget when every turn went through the transform.
    Quat q = turned_->LocalRotation();
    for (size_t r = 0; r < runCount_; ++r) {
        const Run& run = runs_[r];
        for (uint64_t i = 0; i < run.count; ++i)
            q = r + 1 == runCount_ && i + 1 == run.count ? q * run.step : glm::normalize(q * run.step);
    }
    runCount_ = 0;
    turned_->SetLocalRotation(q);
}

}  // namespace engine
