#pragma once
// The pop-in and pop-out that the toast and the result, chest and new-skin windows share.
#include "engine/flow/clock.h"
#include "engine/ui/window.h"

namespace game {

inline constexpr double kPopSeconds = 0.3;
inline constexpr float kPopSmallScale = 0.1f;

// Grows the window from a tenth of its size about its centre; the shown notification runs
// when it is full size. A window shown while the game is paused pops on Clock::Wall.
void PlayPopIn(engine::ui::Window& window, engine::Clock clock = engine::Clock::Real);
// Shrinks the window to a tenth of its size; it is taken off the screen when that ends.
void PlayPopOut(engine::ui::Window& window, engine::Clock clock = engine::Clock::Real);

}  // namespace game
