#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/runner/ai_ctrl.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_reward.h"

namespace game {

// The human has come to rest after its finish: the result window, and the runners stop.
void StartSettleCmd::Excute(int32_t, const engine::EventArgs&) {
    GameMgr* mgr = GameMgr::Instance();
    if (UIReward* reward = UIManager::Instance()->GetPanel<UIReward>()) {
        engine::SceneObject* winner = mgr->WinPlayer();
        engine::ui::Window* window = nullptr;
        if (!winner || winner->Name() != flow::kHuman)
            window = reward->failedWindow();
        else if (!rules::IsChestLevel(mgr->GetPlayerData().Level()))
            window = reward->winWindow();
        else
            window = reward->boxWindow();
        if (window) window->Show();
    }
    flow::SetMotion(flow::Runner(flow::kHuman), false);
    engine::SceneObject* computer = flow::Runner(flow::kComputer);
    flow::SetMotion(computer, false);
    // Frozen means its legs too: a swap of ready-made legs would reach a coin beside it, and the
    // payout would no longer be the gold the window shows.
    if (auto* ai = computer ? computer->GetComponent<AICtrl>() : nullptr) ai->SetEnabled(false);
}

}  // namespace game
