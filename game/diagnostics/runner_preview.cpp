#include "game/diagnostics/runner_preview.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/rules.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"

namespace game {

void RunnerPreview::Start() {
    engine::World& world = GetWorld();
    // A preview scene is where content is tried out, so every piece it needs may be missing;
    // each gap is named rather than crashing the preview.
    engine::SceneObject* runner = world.Instantiate("PlayerView", Owner());
    if (!runner) {
        engine::Log::Error("RunnerPreview: no runner (template PlayerView) to show");
        return;
    }
    runner->SetName(rules::kHuman);
    auto* view = runner->GetComponent<PlayerView>();
    if (!view) {
        engine::Log::Error("RunnerPreview: template PlayerView has no PlayerView component");
        return;
    }
    if (engine::SceneObject* body = world.Instantiate(skin)) {
        view->SetBody(body);
    } else {
        engine::Log::Error("RunnerPreview: no skin " + skin + "; the runner goes bare");
    }
    const engine::Points points(stroke.begin(), stroke.end());
    view->SetLegs(&points);
    if (!run) return;
    if (auto* move = runner->GetComponent<PlayerMove>()) {
        move->SetEnabled(true);
    } else {
        engine::Log::Error("RunnerPreview: template PlayerView has no PlayerMove component to run with");
    }
}

}  // namespace game
