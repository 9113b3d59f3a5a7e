#pragma once
// The race camera. During the race a side view that holds still inside a small dead zone in
// x and y and follows the runner's lane in z without lag; after the human runner's finish a
// chase view in the runner's own depth plane that glides in and keeps looking at it. Runs in
// the late step, after every runner has moved for the frame.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace game {

class CameraFollow : public engine::Component {
  public:
    engine::Vec3 NormalOffset{-3.6f, 3.f, -16.f};
    engine::Vec3 EndOffset{-16.f, 3.f, 0.f};
    float minV = 1;
    float maxV = 1;
    float minH = 1;
    float maxH = 1;
    engine::Vec3 oriRotEuler{11.f, 17.f, 0.f};
    bool MatchEnd = false;
    engine::Ref<engine::SceneObject> target;

    void SwitrhMode(bool matchEnd);

  protected:
    void LateUpdate() override;
};

}  // namespace game
