#include "game/elements/gold.h"

#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/elements/runner_lookup.h"
#include "game/presentation/audio_manager.h"

namespace game {

void Gold::Update() {
    GetTransform().Rotate(engine::Vec3(0, 1, 0), speed * GetWorld().Time().DeltaTime());
}

void Gold::OnTriggerEnter(engine::Collider& other) {
    if (!RunnerViewAbove(other)) return;
    AudioManager::Instance()->PlaySound("吃到金币");
    SendArgs(EventID::PlayerGetGold, int32_t(1));
    GetWorld().Destroy(Owner());
}

}  // namespace game
