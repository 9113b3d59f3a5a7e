#pragma once
// Shared by the audio .cpp files only: the clip's storage and the mixer calls behind sources.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

struct Mix_Chunk;

namespace engine {

struct AudioClip::Impl {
    std::string name;
    int frequency = 0;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved, native byte order
    size_t frames = 0;
    float peak = 0;

    // The clip converted to the mixer's format, made on its first play in an open session.
    mutable Mix_Chunk* chunk = nullptr;
    mutable uint32_t chunkSession = 0;
    mutable std::vector<uint8_t> converted;
};

namespace audio_detail {

struct VoiceId {
    uint32_t session = 0;  // 0: nothing is mixed for this voice
    int channel = -1;
    uint64_t serial = 0;
};

// A free mixer channel (allocating more when all are busy) playing the clip.
VoiceId StartVoice(const AudioClip& clip, bool loop, float volume);
// Both ignore a voice whose channel has since been handed to another sound or whose session closed.
void StopVoice(const VoiceId& voice);
void SetVoiceVolume(const VoiceId& voice, float volume);
// Frees the clip's mixer copy; called as the clip is destroyed.
void ReleaseClip(const AudioClip::Impl& clip);

}  // namespace audio_detail
}  // namespace engine
