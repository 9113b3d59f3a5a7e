#include "game/elements/acc.h"

#include "engine/core/world.h"
#include "engine/flow/timers.h"
#include "game/elements/runner_lookup.h"
#include "game/presentation/audio_manager.h"

namespace game {

void Acc::OnTriggerEnter(engine::Collider& other) {
    AudioManager::Instance()->PlaySound("吃到加速器");
    PlayerMove* move = RunnerMoveAbove(other);
    if (!move) return;
    move->IsAcc = true;
    move->RotMultiple = Multiple;
    PlayerView* view = move->Owner()->GetComponent<PlayerView>();
    if (view) view->SetWindEffect(true);
    // At the sound switch's volume, as every sound: the boost's length is no volume.
    AudioManager::Instance()->PlaySound("加速");
    // The boost is timed on real time so a slowed finish does not stretch it, and the timer
    // belongs to the runner: the accelerator is gone by the time it fires.
    engine::Ref<PlayerMove> boosted = move;
    engine::Ref<PlayerView> boostedView = view;
    GetWorld().Service<engine::Timers>().After(
        Time,
        [boosted, boostedView] {
            if (PlayerMove* m = boosted.Get()) {
                m->IsAcc = false;
                m->RotMultiple = 1;
            }
            if (PlayerView* v = boostedView.Get()) v->SetWindEffect(false);
        },
        engine::Clock::Real, move);
    GetWorld().Destroy(Owner());
}

}  // namespace game
