#include "game/presentation/camera_follow.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace game {
namespace {

// Linear interpolation with the factor clamped to [0, 1].
float Glide(float from, float to, float factor) {
    return from + (to - from) * std::clamp(factor, 0.f, 1.f);
}

// Outside the dead zone [ideal - behind, ideal + ahead) the camera glides towards the ideal;
// inside it holds still. Both edges count as outside.
float FollowAxis(float current, float ideal, float behind, float ahead, float factor) {
    if (current >= ideal + ahead || current <= ideal - behind) return Glide(current, ideal, factor);
    return current;
}

}  // namespace

void CameraFollow::SwitrhMode(bool matchEnd) {
    engine::Log::Info("Swtich");
    MatchEnd = matchEnd;
    if (!matchEnd) GetTransform().SetEulerAngles(oriRotEuler);
}

void CameraFollow::LateUpdate() {
    engine::SceneObject* followed = target.Get();
    if (!followed) return;
    engine::Transform& self = GetTransform();
    const engine::Vec3 t = followed->GetTransform().Position();
    const engine::Vec3 c = self.Position();
    const float factor = 5.f * GetWorld().Time().DeltaTime();

    if (MatchEnd) {
        const engine::Vec3 goal(t.x + EndOffset.x, t.y + EndOffset.y, t.z);
        self.SetPosition(c + (goal - c) * std::clamp(factor, 0.f, 1.f));
        self.LookAt(t);
        return;
    }
    const float x = FollowAxis(c.x, t.x + NormalOffset.x, minH, maxH, factor);
    const float y = FollowAxis(c.y, t.y + NormalOffset.y, minV, maxV, factor);
    self.SetPosition({x, y, t.z + NormalOffset.z});
}

}  // namespace game
