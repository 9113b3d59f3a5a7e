#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_internal.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

audio_detail::VoiceId ToId(uint32_t session, int channel, uint64_t serial) {
    return {session, channel, serial};
}

}  // namespace

AudioSource::~AudioSource() {
    ReleaseVoice();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
    clipName_ = clip_ ? clip_->Name() : std::string();
}

void AudioSource::SetClip(std::string_view name) {
    SetClip(AudioClip::Load(GetWorld().Resources(), name));
}

float AudioSource::Volume() const {
    // Template files may hold any number; the clamp lives on the read side.
    return std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (playing_) audio_detail::SetVoiceVolume(ToId(voice_.session, voice_.channel, voice_.serial), volume_);
}

double AudioSource::Now() const {
    return GetWorld().Time().UnscaledTime();
}

void AudioSource::Play() {
    if (!clip_ && !clipName_.empty()) clip_ = AudioClip::Load(GetWorld().Resources(), clipName_);
    if (!clip_) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("audio source on " + Owner()->Name() + ": cannot play while inactive or disabled");
        return;
    }
    ReleaseVoice();
    playing_ = true;
    playingLoop_ = loop_;
    startedAt_ = Now();
    const auto id = audio_detail::StartVoice(*clip_, loop_, Volume());
    voice_ = {id.session, id.channel, id.serial};
}

void AudioSource::Stop() {
    ReleaseVoice();
    playing_ = false;
}

void AudioSource::ReleaseVoice() {
    if (voice_.session != 0) audio_detail::StopVoice(ToId(voice_.session, voice_.channel, voice_.serial));
    voice_ = {};
}

bool AudioSource::IsPlaying() const {
    if (!playing_ || !clip_ || !IsActiveAndEnabled()) return false;
    return playingLoop_ || Now() < startedAt_ + clip_->Length();
}

double AudioSource::PlayingFor() const {
    return IsPlaying() ? Now() - startedAt_ : 0.0;
}

void AudioSource::Awake() {
    if (!clip_ && !clipName_.empty()) clip_ = AudioClip::Load(GetWorld().Resources(), clipName_);
}

void AudioSource::OnEnable() {
    if (playOnEnable_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
