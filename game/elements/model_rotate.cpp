#include "game/elements/model_rotate.h"

#include "engine/core/world.h"

namespace game {

void ModelRotate::Update() {
    turn_.Turn(GetTransform(), RotSpeed * GetWorld().Time().DeltaTime());
}

}  // namespace game
