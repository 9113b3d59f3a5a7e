#include "game/runner/draw_line.h"

#include "engine/core/world.h"
#include "game/core/events.h"

namespace game {

DrawLine::DrawLine() : minCheckAngle(30.0f), minDistance(0.1f) {}

void DrawLine::Update() {
    // Nothing in the game acts on these; they are there for the trace and for listeners to come.
    const engine::Input& input = GetWorld().Input();
    if (input.PointerDown()) Send(EventID::DrawLineStart);
    if (input.PointerHeld()) Send(EventID::DrawLineUpdate);
    if (input.PointerUp()) Send(EventID::DrawLineEnd);
}

}  // namespace game
