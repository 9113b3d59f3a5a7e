/*
 * A back end without output or state: starting a voice hands back an empty AudioVoice, the other
 * requests are dropped, and both the channel count and the sounding count stay zero.
 */
#include "engine/audio/audio_backend.h"

namespace engine {

AudioBackendKind SilentAudioBackend::Kind() const {
    return AudioBackendKind::Silent;
}

std::string SilentAudioBackend::Describe() const {
    return "silent";
}

AudioVoice SilentAudioBackend::StartVoice(const AudioClip&, bool, float) {
    return {};
}

void SilentAudioBackend::StopVoice(const AudioVoice&) {}

void SilentAudioBackend::SetVoiceVolume(const AudioVoice&, float) {}

void SilentAudioBackend::ReleaseClip(const AudioClip&) {}

int SilentAudioBackend::Channels() const {
    return 0;
}

int SilentAudioBackend::Sounding() const {
    return 0;
}

}  // namespace engine
