#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/flow/sequences.h"
#include "engine/physics/rigidbody.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/camera_follow.h"
#include "game/presentation/consts.h"
#include "game/runner/ai_ctrl.h"
#include "game/runner/player_move.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_manager.h"

namespace game {

namespace {

// The human's finish: the winner's rush and the loser's coast end with the runner at rest.
constexpr float kAtRest = 0.05f;
constexpr float kFinishSoundSeconds = 3.f;

}  // namespace

// The first runner in is the winner; a second finish of the same race changes nothing. The
// computer's finish only stops its leg swapping; the human's leads to the result window.
void MatchEndCmd::Excute(int32_t, const engine::EventArgs& args) {
    GameMgr* mgr = GameMgr::Instance();
    engine::SceneObject* runner = args.Object(0);
    mgr->SetIsMatching(false);
    if (!mgr->WinPlayer()) {
        mgr->SetWinPlayer(runner);
        SendArgs(EventID::PlayerWin, mgr->WinPlayer());
    }
    if (!runner) return;
    if (runner->Name() == flow::kComputer) {
        if (auto* ai = runner->GetComponent<AICtrl>()) ai->SetEnabled(false);
        return;
    }
    if (CameraFollow* follow = flow::MainFollow()) follow->SwitrhMode(true);
    AudioManager::Instance()->PlaySoundByTime(Consts::AS_Accelerate, kFinishSoundSeconds);
    UIManager::Instance()->HidePanel<UIGame>();

    engine::Ref<engine::SceneObject> finisher = runner;
    runner->GetWorld()
        .Service<engine::Sequences>()
        .Start(flow::LoadOwner())
        .WaitUntil([finisher] {
            engine::SceneObject* r = finisher.Get();
            auto* body = r ? r->GetComponent<engine::Rigidbody>() : nullptr;
            // A runner gone with its level has nothing left to settle.
            if (!body) return true;
            if (auto* move = r->GetComponent<PlayerMove>(); move && move->InRunOut()) return false;
            return glm::length(body->Velocity()) <= kAtRest;
        })
        .Then([finisher] {
            if (finisher) Send(EventID::StartSettle);
        });
}

}  // namespace game
