/*
 * Binds component and field names to the classes and their members, so that templates can create
 * and configure them.
 */
#include "game/presentation/presentation_registration.h"

#include "engine/core/component_registry.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/bg_ctrl.h"
#include "game/presentation/camera_follow.h"

namespace game {

void RegisterPresentationComponents(engine::ComponentRegistry& registry) {
    // The target is not among these fields, so other code has to assign it; until then LateUpdate
    // leaves the camera where it is.
    registry.Register<CameraFollow>("CameraFollow")
        .Field("NormalOffset", &CameraFollow::NormalOffset)
        .Field("EndOffset", &CameraFollow::EndOffset)
        .Field("minV", &CameraFollow::minV)
        .Field("maxV", &CameraFollow::maxV)
        .Field("minH", &CameraFollow::minH)
        .Field("maxH", &CameraFollow::maxH)
        .Field("oriRotEuler", &CameraFollow::oriRotEuler)
        .Field("MatchEnd", &CameraFollow::MatchEnd);
    registry.Register<BgCtrl>("BgCtrl").Field("BgSprites", &BgCtrl::BgSprites);
    registry.Register<AudioManager>("AudioManager").Field("Volume", &AudioManager::Volume);
}

}  // namespace game
