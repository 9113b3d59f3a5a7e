#pragma once
// A conveyor: its children travel towards RightPos and, on arrival, join the back of the queue.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace game {

class TransformPort : public engine::Component {
  public:
    engine::Vec3 LeftPos{0.f};
    engine::Vec3 RightPos{0.f};
    engine::Vec3 Offset{0.f};
    float Speed = 1;

    // The child farthest from RightPos; the later child on a tie. Null without children.
    engine::Transform* GetLastChild() const;

  protected:
    void Update() override;
};

}  // namespace game
