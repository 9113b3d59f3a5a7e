#pragma once
#include "engine/core/game_time.h"

namespace engine {

// Which time a timer, sequence or tween follows: game time (slowed by the time scale), real
// time while the app runs (held while it is paused), or wall time, which a pause does not stop:
// for what has to move while everything else waits, such as a pause panel's own animation.
enum class Clock { Scaled, Real, Wall };
inline constexpr int kClockCount = 3;

inline double Now(const GameTime& time, Clock clock) {
    switch (clock) {
        case Clock::Scaled:
            return time.Time();
        case Clock::Real:
            return time.AppTime();
        case Clock::Wall:
            break;
    }
    return time.UnscaledTime();
}

}  // namespace engine
