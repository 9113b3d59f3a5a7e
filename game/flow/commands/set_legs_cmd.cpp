#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/runner/player_view.h"

namespace game {

// Every stroke, before and during the race, rebuilds the human runner's legs.
void SetLegsCmd::Excute(int32_t, const engine::EventArgs& args) {
    if (PlayerView* view = flow::ViewOf(flow::Runner(flow::kHuman))) view->SetLegs(args.PointList(0));
}

}  // namespace game
