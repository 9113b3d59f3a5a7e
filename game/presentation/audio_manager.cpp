#include "game/presentation/audio_manager.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "engine/flow/timers.h"
#include "game/core/node_pool.h"
#include "game/presentation/consts.h"

namespace game {

namespace {
constexpr const char* kAudioPrefab = "AudioPrefab";
// The short sounds, each played by name when it happens.
constexpr const char* kEffects[] = {Consts::AS_EatGold,  Consts::AS_Accelerate, Consts::AS_EatAcc,
                                    Consts::AS_GameFail, Consts::AS_Click,      Consts::AS_GetReward,
                                    Consts::AS_Start,    Consts::AS_Gold};
}  // namespace

AudioManager* AudioManager::Instance() {
    return engine::Singleton<AudioManager>();
}

void AudioManager::Awake() {
    audioPrefab = GetWorld().Resources().LoadTemplate(kAudioPrefab);
    playing_.reserve(16);  // more than ever sound at once, so a race's first ones do not grow it
    // Decoded now (under a millisecond for all of them), not at their first play in a race.
    auto& clips = GetWorld().Service<engine::AudioClipCache>();
    for (const char* effect : kEffects)
        clips.Preload(effect);
}

void AudioManager::PlaySound(std::string_view clipName) {
    PlaySound(engine::AudioClip::Load(GetWorld().Resources(), clipName));
}

void AudioManager::PlaySound(std::string_view clipName, float volume) {
    PlaySound(engine::AudioClip::Load(GetWorld().Resources(), clipName), volume);
}

void AudioManager::PlaySoundByTime(std::string_view clipName, float time) {
    PlaySoundByTime(engine::AudioClip::Load(GetWorld().Resources(), clipName), time);
}

void AudioManager::PlaySound(std::shared_ptr<const engine::AudioClip> audioClip) {
    PlayOnce(audioClip, Volume, Release::StoppedOrGone);
}

void AudioManager::PlaySound(std::shared_ptr<const engine::AudioClip> audioClip, float volume) {
    // A sound's own volume is relative to the switch's: with the sound off, every sound is off.
    PlayOnce(audioClip, std::clamp(volume, 0.f, 1.f) * Volume, Release::Stopped);
}

void AudioManager::PlaySoundByTime(std::shared_ptr<const engine::AudioClip> audioClip, float time) {
    engine::SceneObject* object = nullptr;
    if (!StartClip(audioClip, Volume, true, object)) return;
    engine::Ref<engine::SceneObject> held(object);
    // Real time: the finish's boost sound lasts its 3 s even while the drawing pad slows the game.
    GetWorld().Service<engine::Timers>().After(
        time,
        [held] {
            if (engine::SceneObject* o = held.Get()) NodePool::Instance()->Recycle(o);
        },
        engine::Clock::Real, Owner());
}

engine::AudioSource* AudioManager::StartClip(const std::shared_ptr<const engine::AudioClip>& clip,
                                             float volume, bool loop, engine::SceneObject*& object) {
    // The name forms already logged which clip is missing.
    if (!clip) return nullptr;
    if (!audioPrefab) {
        // Appended piece by piece: GCC 12 warns falsely about chained string additions here.
        std::string message = "AudioManager: no audio object template \"";
        message.append(kAudioPrefab).append("\"; cannot play ").append(clip->Name());
        engine::Log::Error(message);
        return nullptr;
    }
    object = NodePool::Instance()->Allocate(*audioPrefab);
    if (!object) return nullptr;
    auto* source = object->GetComponent<engine::AudioSource>();
    if (!source) {
        std::string message = "AudioManager: \"";
        message.append(kAudioPrefab).append("\" has no AudioSource; adding one");
        engine::Log::Error(message);
        source = object->AddComponent<engine::AudioSource>();
    }
    source->SetLoop(loop);
    source->SetVolume(volume);
    source->SetClip(clip);
    source->Play();
    return source;
}

void AudioManager::PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip, float volume,
                            Release release) {
    engine::SceneObject* object = nullptr;
    engine::AudioSource* source = StartClip(clip, volume, false, object);
    if (!source) return;
    playing_.push_back({object, source, release});
}

engine::AudioSource* AudioManager::MusicSource() {
    if (engine::AudioSource* source = music_.Get()) return source;
    engine::SceneObject* holder = GetWorld().CreateObject("Music", Owner());
    engine::AudioSource* source = holder->AddComponent<engine::AudioSource>();
    source->SetLoop(true);
    source->SetVolume(kMusicVolume);
    music_ = source;
    return source;
}

void AudioManager::PlayMusic(std::string_view clipName) {
    if (clipName == musicName_ && (MusicPlaying() || !musicOn_)) return;
    musicName_ = std::string(clipName);
    if (!musicOn_) return;
    engine::AudioSource* source = MusicSource();
    source->SetClip(engine::AudioClip::Load(GetWorld().Resources(), clipName));
    source->Play();
}

void AudioManager::StopMusic() {
    musicName_.clear();
    if (engine::AudioSource* source = music_.Get()) source->Stop();
}

void AudioManager::SetMusicOn(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    if (!on) {
        if (engine::AudioSource* source = music_.Get()) source->Stop();
        return;
    }
    if (!musicName_.empty()) {
        const std::string name = musicName_;
        musicName_.clear();
        PlayMusic(name);
    }
}

bool AudioManager::MusicPlaying() const {
    const engine::AudioSource* source = music_.Get();
    return source && source->IsPlaying();
}

void AudioManager::LateUpdate() {
    // An object destroyed meanwhile (a scene load takes new ones with it) has nothing left to
    // recycle. A source removed from a living object ends the wait only for the form without a
    // volume, which therefore hands a sourceless object back to the pool.
    // Only objects of audioPrefab are ever playing here.
    std::erase_if(playing_, [this](const OneShot& sound) {
        engine::SceneObject* object = sound.object.Get();
        if (!object) return true;
        if (engine::AudioSource* source = sound.source.Get()) {
            if (source->IsPlaying()) return false;
        } else if (sound.release != Release::StoppedOrGone) {
            return false;
        }
        NodePool::Instance()->Recycle(object, *audioPrefab);
        return true;
    });
}

void AudioManager::PrepareSounds(size_t count) {
    if (audioPrefab) NodePool::Instance()->Prepare(*audioPrefab, count);
}

}  // namespace game
