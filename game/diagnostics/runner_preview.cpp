#include "game/diagnostics/runner_preview.h"

#include "engine/core/world.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"

namespace game {

void RunnerPreview::Start() {
    engine::World& world = GetWorld();
    engine::SceneObject* runner = world.Instantiate("PlayerView", Owner());
    if (!runner) return;
    runner->SetName("Player1");
    auto* view = runner->GetComponent<PlayerView>();
    if (engine::SceneObject* body = world.Instantiate(skin)) view->SetBody(body);
    const engine::Points points(stroke.begin(), stroke.end());
    view->SetLegs(&points);
    if (run) runner->GetComponent<PlayerMove>()->SetEnabled(true);
}

}  // namespace game
