#include "game/elements/model_rotate.h"

#include <bit>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace game {

void ModelRotate::Start() {
    renderer_ = GetWorld().FindService<engine::RenderSystem>();
}

void ModelRotate::Catch() {
    engine::Transform& t = GetTransform();
    for (; waiting_ > 0; --waiting_)
        t.SetLocalRotation(t.LocalRotation() * step_);
}

void ModelRotate::Update() {
    // The step is the same frame after frame at a steady rate, so its rotation is made once;
    // bit for bit, so that the turn is exactly the one of Rotate about the same angle.
    const float degrees = RotSpeed * GetWorld().Time().DeltaTime();
    if (!stepMade_ || std::bit_cast<uint32_t>(degrees) != std::bit_cast<uint32_t>(stepDegrees_)) {
        Catch();
        stepMade_ = true;
        stepDegrees_ = degrees;
        step_ = glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 1, 0));
    }
    ++waiting_;
    // Without a renderer the world may be looked at in other ways (a test, a tool): turn.
    if (!renderer_ || renderer_->Backend().Draws()) Catch();
}

}  // namespace game
