#include "game/elements/rush_board.h"

#include <string>

#include "engine/ui/controller.h"
#include "engine/ui/world_panel.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/elements/runner_lookup.h"
#include "game/elements/rush_board_cup.h"

namespace game {

void RushBoard::Start() {
    uiPanel = Owner()->GetComponent<engine::ui::WorldPanel>();
    if (!uiPanel || !uiPanel->UI()) return;
    if (engine::ui::GObject* n1 = uiPanel->UI()->GetChild("n1")) n1->SetText(std::to_string(Gold));
}

void RushBoard::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject* runner = RunnerViewAbove(other);
    if (!runner) return;
    if (auto* collider = Owner()->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (uiPanel && uiPanel->UI())
        if (engine::ui::Controller* c1 = uiPanel->UI()->GetController("c1")) c1->SetSelectedIndex(1);
    // Only the human runner's run pays; the computer's boards light up for show.
    if (runner->Name() == rules::kHuman) GameMgr::Instance()->RushGold = Gold;
    if (Owner()->ChildCount() > 0)
        if (auto* cup = Owner()->Child(0)->GetComponent<RushBoardCup>()) cup->Spray();
}

}  // namespace game
