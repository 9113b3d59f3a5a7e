#include "game/runner/draw_line.h"

namespace game {

DrawLine::DrawLine() : minCheckAngle(30.0f), minDistance(0.1f) {}

}  // namespace game
