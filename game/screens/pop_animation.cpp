#include "game/screens/pop_animation.h"

namespace game {

void PlayPopIn(engine::ui::Window& window) {
    window.SetScale(kPopSmallScale, kPopSmallScale);
    window.SetPivot(0.5f, 0.5f);
    // The tween belongs to the window: it cannot outlive it.
    window.TweenScale(engine::Vec2(1.f), kPopSeconds).OnComplete([&window] { window.NotifyShown(); });
}

void PlayPopOut(engine::ui::Window& window) {
    window.TweenScale(engine::Vec2(kPopSmallScale), kPopSeconds).OnComplete([&window] {
        window.HideImmediately();
    });
}

}  // namespace game
