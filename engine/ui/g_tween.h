#pragma once
// The toolkit's value tweens: the engine's tweens on real time with quadratic ease-out, so
// UI motion keeps its pace whatever the game's time scale and holds while the app is paused.
// What is shown during a pause (its panel) moves on Clock::Wall instead.
#include "engine/core/world.h"
#include "engine/flow/tweens.h"

namespace engine::ui {

template <class V>
Tween<V> TweenTo(V from, V to, double duration) {
    return World::Current()
        .Service<Tweens>()
        .To(from, to, duration)
        .SetClock(Clock::Real)
        .SetEase(Ease::OutQuad);
}

}  // namespace engine::ui
