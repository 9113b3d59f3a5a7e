#include "engine/audio/audio_output.h"

#include "engine/audio/mixer_audio_backend.h"
#include "engine/core/log.h"

namespace engine {

AudioOutput::AudioOutput() : backend_(std::make_unique<SilentAudioBackend>()) {}

AudioOutput::~AudioOutput() = default;

AudioBackendKind AudioOutput::Open(bool headless) {
    Close();
    if (headless) {
        Log::Info("audio: silent (headless)");
        return Kind();
    }
    if (auto mixer = MixerAudioBackend::Open()) {
        backend_ = std::move(mixer);
        if (paused_) backend_->SetPaused(true);
        Log::Info("audio: " + Describe());
    }
    return Kind();
}

void AudioOutput::Close() {
    // The silent back end is in place before the old one closes.
    backend_ = std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
