#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/core/check_positions.h"
#include "game/flow/commands/commands.h"

namespace game {

// Puts a runner back at its last check point at rest; its spin is its own and is left alone.
void BackToCheckPosCmd::Excute(int32_t, const engine::EventArgs& args) {
    engine::SceneObject* runner = args.Object(0);
    if (!runner) return;
    const auto pos = runner->GetWorld().Service<CheckPositions>().GetCheckPos(runner->Name());
    if (!pos) {
        engine::Log::Error("No check position for " + runner->Name());
        return;
    }
    runner->GetTransform().SetPosition(*pos);
    if (auto* body = runner->GetComponent<engine::Rigidbody>()) body->SetVelocity(engine::Vec3(0.f));
}

}  // namespace game
