#include "game/presentation/bg_ctrl.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/core/events.h"

namespace game {

void BgCtrl::Awake() {
    if (!spriteRenderer) spriteRenderer = Owner()->GetComponentInChildren<engine::SpriteRenderer>(true);
}

engine::SpriteRenderer* BgCtrl::Renderer() const {
    if (spriteRenderer) return spriteRenderer.Get();
    return Owner() ? Owner()->GetComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
}

void BgCtrl::RamdomBg() {
    engine::SpriteRenderer* renderer = Renderer();
    if (BgSprites.empty() || !renderer) {
        engine::Log::Warning("BgCtrl has no background pictures or no sprite renderer to show them");
        return;
    }
    const int32_t index = GetWorld().Random().Range(0, int32_t(BgSprites.size()));
    renderer->SetSprite(BgSprites[size_t(index)]);
    // The loading screen shows the same picture; it listens, as this knows no screen.
    SendArgs(EventID::BgChange, GetIndex());
}

// Returns 0 also without a renderer or a match; of duplicate names the last index wins.
int32_t BgCtrl::GetIndex() const {
    const engine::SpriteRenderer* renderer = Renderer();
    if (!renderer) return 0;
    int32_t found = 0;
    for (size_t i = 0; i < BgSprites.size(); ++i)
        if (BgSprites[i] == renderer->Sprite()) found = int32_t(i);
    return found;
}

}  // namespace game
