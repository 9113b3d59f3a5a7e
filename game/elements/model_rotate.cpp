#include "game/elements/model_rotate.h"

#include <bit>
#include <cstdint>

#include "engine/core/world.h"

namespace game {

void ModelRotate::Update() {
    // The step is the same frame after frame at a steady rate, so its rotation is made once;
    // bit for bit, so that the turn is exactly the one of Rotate about the same angle.
    const float degrees = RotSpeed * GetWorld().Time().DeltaTime();
    if (!stepMade_ || std::bit_cast<uint32_t>(degrees) != std::bit_cast<uint32_t>(stepDegrees_)) {
        stepMade_ = true;
        stepDegrees_ = degrees;
        step_ = glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 1, 0));
    }
    engine::Transform& t = GetTransform();
    t.SetLocalRotation(t.LocalRotation() * step_);
}

}  // namespace game
