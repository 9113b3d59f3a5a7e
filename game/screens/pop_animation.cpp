#include "game/screens/pop_animation.h"

namespace game {

void PlayPopIn(engine::ui::Window& window, engine::Clock clock) {
    window.SetScale(kPopSmallScale, kPopSmallScale);
    window.SetPivot(0.5f, 0.5f);
    // The tween belongs to the window: it cannot outlive it.
    window.TweenScale(engine::Vec2(1.f), kPopSeconds).SetClock(clock).OnComplete([&window] {
        window.NotifyShown();
    });
}

void PlayPopOut(engine::ui::Window& window, engine::Clock clock) {
    window.TweenScale(engine::Vec2(kPopSmallScale), kPopSeconds).SetClock(clock).OnComplete([&window] {
        window.HideImmediately();
    });
}

}  // namespace game
