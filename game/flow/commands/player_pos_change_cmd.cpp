#include "engine/physics/rigidbody.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"

namespace game {

// A runner falling this fast has left the track for good; it goes back to its check point.
constexpr float kFallSpeed = -70.f;

// Sends a falling runner back, then crowns the leader while a race runs: the runner further
// along +x, "Player2" on a tie.
void PlayerPosChangeCmd::Excute(int32_t, const engine::EventArgs& args) {
    engine::SceneObject* runner = args.Object(0);
    if (runner)
        if (auto* body = runner->GetComponent<engine::Rigidbody>(); body && body->Velocity().y < kFallSpeed)
            SendArgs(EventID::BackToCheckPoint, runner);
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData() || mgr->IsGoldLevel() || !mgr->IsMatching()) return;
    // Both runners send every frame: the pair is looked up by name only when one of them is
    // gone or a runner not in it sends, which is how a replaced runner shows up.
    engine::SceneObject* p1 = player1_.Get();
    engine::SceneObject* p2 = player2_.Get();
    if (!p1 || !p2 || (runner && runner != p1 && runner != p2)) {
        p1 = mgr->GetPlayer("Player1");
        p2 = mgr->GetPlayer("Player2");
        player1_ = p1;
        player2_ = p2;
    }
    if (!p1 || !p2) return;
    const float x1 = p1->GetTransform().Position().x;
    const float x2 = p2->GetTransform().Position().x;
    mgr->SetFirstPlayer(x1 > x2 ? p1 : p2);
}

}  // namespace game
