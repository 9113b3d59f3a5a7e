#pragma once
// The race background: one of several pictures, chosen at random before each race and
// announced (BgChange), so that the loading screen shows the same one.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sprite_renderer.h"

namespace game {

class BgCtrl : public engine::Component {
  public:
    // Picture names, as the scene lists them.
    std::vector<std::string> BgSprites;
    // The renderer whose picture is replaced; when the scene gives none, the first sprite
    // renderer on this object or below it.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    void RamdomBg();
    int32_t GetIndex() const;

  protected:
    void Awake() override;

  private:
    engine::SpriteRenderer* Renderer() const;
};

}  // namespace game
