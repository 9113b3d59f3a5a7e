#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/core/core_registration.h"
#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/track/level_create.h"

namespace game {

namespace {

// Level 2 teaches the accelerator: one lies just ahead of the human's start.
constexpr int32_t kAcceleratorLevel = 2;
const engine::Vec3 kAcceleratorAhead{4.f, 100.f, 0.f};
const engine::Vec3 kAcceleratorLift{0.f, 1.f, 0.f};

void PlaceAccelerator() {
    engine::World& world = engine::World::Current();
    engine::SceneObject* acc = world.Instantiate("Acc");
    LevelCreate* builder = flow::Builder();
    if (!acc || !builder) return;
    // The ground, not a runner's leg or a trigger that happens to be over it.
    const uint32_t ground = engine::kDefaultRaycastLayers & ~(1u << kPlayerLayer);
    engine::RaycastHit hit;
    if (world.Service<engine::Physics>().Raycast(builder->GetStartPos(flow::kHuman) + kAcceleratorAhead,
                                                 engine::Vec3(0.f, -1.f, 0.f), &hit, engine::kUnlimited,
                                                 ground, engine::TriggerQuery::Ignore))
        acc->GetTransform().SetPosition(hit.point + kAcceleratorLift);
}

}  // namespace

// Resets the race state before any other handler of MatchStart sees the event, then lets the
// runners go.
void MatchStartCmd::Excute(int32_t, const engine::EventArgs&) {
    GameMgr* mgr = GameMgr::Instance();
    mgr->SetFirstPlayer(nullptr);
    mgr->SetWinPlayer(nullptr);
    mgr->SetIsMatching(true);
    mgr->SetTempGoldNum(0);
    mgr->RushGold = 0;
    mgr->BoxGoldNum = 0;

    engine::SceneObject* human = flow::Runner(flow::kHuman);
    flow::SetMotion(human, true);
    flow::SetIdle(human, false);
    if (!mgr->IsGoldLevel()) {
        engine::SceneObject* computer = flow::Runner(flow::kComputer);
        flow::SetMotion(computer, true);
        flow::SetIdle(computer, false);
    }
    if (mgr->HasPlayerData() && mgr->GetPlayerData().Level() == kAcceleratorLevel) PlaceAccelerator();
}

}  // namespace game
