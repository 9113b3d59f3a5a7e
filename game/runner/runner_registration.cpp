/*
 * Makes the runner components known to the engine's component registry under string names, and
 * ties chosen public fields of each to names through member pointers. A field's name and its
 * pointer are given separately, so renaming a member leaves the registered string as it was.
 */
#include "game/runner/runner_registration.h"

#include "engine/core/component_registry.h"
#include "game/runner/ai_ctrl.h"
#include "game/runner/draw_line.h"
#include "game/runner/mesh_offset.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"

namespace game {

void RegisterRunnerComponents(engine::ComponentRegistry& registry) {
    // The scene object pointers Body, LegCenter, RightPoint and LeftPoint are not listed, so
    // registration gives no named access to them.
    registry.Register<PlayerView>("PlayerView")
        .Field("LegWidth", &PlayerView::LegWidth)
        .Field("scale", &PlayerView::scale);
    registry.Register<PlayerMove>("PlayerMove")
        .Field("RushForce", &PlayerMove::RushForce)
        .Field("RotSpeed", &PlayerMove::RotSpeed)
        .Field("MaxSpeed", &PlayerMove::MaxSpeed)
        .Field("RotMultiple", &PlayerMove::RotMultiple)
        .Field("SpeedMultiple", &PlayerMove::SpeedMultiple)
        .Field("Rushing", &PlayerMove::Rushing)
        .Field("IsAcc", &PlayerMove::IsAcc);
    registry.Register<AICtrl>("AICtrl").Field("MinTime", &AICtrl::MinTime).Field("MaxTime", &AICtrl::MaxTime);
    registry.Register<DrawLine>("DrawLine")
        .Field("minCheckAngle", &DrawLine::minCheckAngle)
        .Field("minDistance", &DrawLine::minDistance);
    registry.Register<MeshOffset>("MeshOffset").Field("Size", &MeshOffset::Size);
}

}  // namespace game
