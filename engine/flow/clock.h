#pragma once
#include "engine/core/game_time.h"

namespace engine {

// Which time a timer, sequence or tween follows: game time (slowed by the time scale) or real time.
enum class Clock { Scaled, Real };

inline double Now(const GameTime& time, Clock clock) {
    return clock == Clock::Scaled ? time.Time() : time.UnscaledTime();
}

}  // namespace engine
