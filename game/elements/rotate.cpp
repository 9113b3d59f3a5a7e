#include "game/elements/rotate.h"

#include "engine/core/world.h"

namespace game {

void Rotate::Start() {
    angle = GetTransform().EulerAngles();
}

// Accumulating the yaw rather than turning by a step keeps x and z exactly as placed.
void Rotate::Update() {
    angle.y += RotSpeed * GetWorld().Time().DeltaTime();
    GetTransform().SetEulerAngles(angle);
}

}  // namespace game
