#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_output.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    const bool hadClip = clip_ != nullptr;
    clip_ = std::move(clip);
    clipName_ = clip_ ? clip_->Name() : std::string();
    // Music changed with the screen goes now, not with the next sound.
    if (hadClip)
        if (auto* cache = GetWorld().FindService<AudioClipCache>()) cache->ForgetUnheldLongClips();
}

void AudioSource::SetClip(std::string_view name) {
    SetClip(GetWorld().Service<AudioClipCache>().Load(name));
}

float AudioSource::Volume() const {
    // Template files may hold any number; the clamp lives on the read side.
    return std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // Without a voice the volume is only stored, and the next Play passes it on.
    if (!playing_ || voice_.session == 0) return;
    if (auto* output = GetWorld().FindService<AudioOutput>())
        output->Backend().SetVoiceVolume(voice_, volume_);
}

double AudioSource::Now() const {
    return GetWorld().Time().UnscaledTime();
}

void AudioSource::Play() {
    if (!clip_ && !clipName_.empty()) clip_ = GetWorld().Service<AudioClipCache>().Load(clipName_);
    if (!clip_) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("audio source on " + Owner()->Name() + ": cannot play while inactive or disabled");
        return;
    }
    // The old voice goes first, or a restart would overlap itself.
    ReleaseVoice();
    playing_ = true;
    // Kept apart from loop_, so a later SetLoop cannot change how the current sound ends.
    playingLoop_ = loop_;
    startedAt_ = Now();
    voice_ = GetWorld().Service<AudioOutput>().Backend().StartVoice(*clip_, loop_, Volume());
}

void AudioSource::Stop() {
    ReleaseVoice();
    playing_ = false;
}

void AudioSource::ReleaseVoice() {
    // A voice exists only where an output started it, so none is made here.
    auto* output = voice_.session != 0 ? GetWorld().FindService<AudioOutput>() : nullptr;
    if (output) output->Backend().StopVoice(voice_);
    voice_ = {};
}

bool AudioSource::IsPlaying() const {
    if (!playing_ || !clip_ || !IsActiveAndEnabled()) return false;
    // A 2 second clip started at 10 plays until just before 12.
    return playingLoop_ || Now() < startedAt_ + clip_->Length();
}

double AudioSource::PlayingFor() const {
    return IsPlaying() ? Now() - startedAt_ : 0.0;
}

void AudioSource::Awake() {
    if (!clip_ && !clipName_.empty()) clip_ = GetWorld().Service<AudioClipCache>().Load(clipName_);
}

void AudioSource::OnEnable() {
    if (playOnEnable_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
