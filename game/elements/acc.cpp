#include "game/elements/acc.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/flow/timers.h"
#include "game/elements/runner_lookup.h"
#include "game/presentation/audio_manager.h"

namespace game {

namespace {

constexpr const char* kTakenSound = "吃到加速器";
constexpr const char* kBoostSound = "加速";

// A clip that is not there is named when it would play, as any missing sound is.
std::shared_ptr<const engine::AudioClip> LoadIfThere(const engine::Resources& resources, const char* name) {
    if (!resources.Find(name, ".wav")) return nullptr;
    return engine::AudioClip::Load(resources, name);
}

void Play(const std::shared_ptr<const engine::AudioClip>& clip, const char* name) {
    if (clip)
        AudioManager::Instance()->PlaySound(clip);
    else
        AudioManager::Instance()->PlaySound(name);
}

}  // namespace

void Acc::Awake() {
    takenSound_ = LoadIfThere(GetWorld().Resources(), kTakenSound);
    boostSound_ = LoadIfThere(GetWorld().Resources(), kBoostSound);
}

void Acc::OnTriggerEnter(engine::Collider& other) {
    Play(takenSound_, kTakenSound);
    PlayerMove* move = RunnerMoveAbove(other);
    if (!move) return;
    move->IsAcc = true;
    move->RotMultiple = Multiple;
    PlayerView* view = move->Owner()->GetComponent<PlayerView>();
    if (view) view->SetWindEffect(true);
    // At the sound switch's volume, as every sound: the boost's length is no volume.
    Play(boostSound_, kBoostSound);
    // The boost is timed on real time so a slowed finish does not stretch it, and the timer
    // belongs to the runner: the accelerator is gone by the time it fires.
    // The timer goes with the runner's move, so the move is there when it fires; one reference
    // keeps the callback in the function's own storage.
    engine::Ref<PlayerMove> boosted = move;
    GetWorld().Service<engine::Timers>().After(
        Time,
        [boosted] {
            PlayerMove* m = boosted.Get();
            if (!m) return;
            m->IsAcc = false;
            m->RotMultiple = 1;
            if (auto* v = m->Owner()->GetComponent<PlayerView>()) v->SetWindEffect(false);
        },
        engine::Clock::Real, move);
    GetWorld().Destroy(Owner());
}

}  // namespace game
