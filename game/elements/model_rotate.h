#pragma once
// A model that spins about its own up axis. It is only looked at: where nothing is ever drawn
// (a headless run) its turns wait, and are made all at once, one by one as they would have
// been, as soon as something may draw it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class RenderSystem;
}

namespace game {

class ModelRotate : public engine::Component {
  public:
    float RotSpeed = 120;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Catch();
    engine::RenderSystem* renderer_ = nullptr;
    // The last frame's turn and the angle it was made for.
    bool stepMade_ = false;
    float stepDegrees_ = 0;
    engine::Quat step_{1, 0, 0, 0};
    // Turns by step_ not made yet, as nothing could see them.
    uint64_t waiting_ = 0;
};

}  // namespace game
