#include "game/elements/model_rotate.h"

#include <bit>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace game {

void ModelRotate::Start() {
    renderer_ = GetWorld().FindService<engine::RenderSystem>();
}

void ModelRotate::Catch() {
    if (runCount_ == 0) return;
    // Turn by turn as SetLocalRotation would have made them (it normalises what it is given),
    // but on a copy: the transform hears of the last only. A long wait took a frame's whole
    // budget when every turn went through the transform.
    engine::Transform& t = GetTransform();
    engine::Quat q = t.LocalRotation();
    for (size_t r = 0; r < runCount_; ++r) {
        const Run& run = runs_[r];
        for (uint64_t i = 0; i < run.count; ++i)
            q = r + 1 == runCount_ && i + 1 == run.count ? q * run.step : glm::normalize(q * run.step);
    }
    t.SetLocalRotation(q);
    runCount_ = 0;
}

void ModelRotate::Update() {
    // The step is the same frame after frame at a steady rate, so its rotation is made once;
    // bit for bit, so that the turn is exactly the one of Rotate about the same angle.
    const float degrees = RotSpeed * GetWorld().Time().DeltaTime();
    const bool newAngle =
        !stepMade_ || std::bit_cast<uint32_t>(degrees) != std::bit_cast<uint32_t>(last_.degrees);
    if (newAngle) {
        stepMade_ = true;
        last_.degrees = degrees;
        last_.step = glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 1, 0));
    }
    if (runCount_ == 0 || newAngle) {
        if (runCount_ == kMaxRuns) Catch();
        runs_[runCount_++] = last_;
    }
    ++runs_[runCount_ - 1].count;
    // Without a renderer the world may be looked at in other ways (a test, a tool): turn.
    if (!renderer_ || renderer_->Backend().Draws()) Catch();
}

}  // namespace game
