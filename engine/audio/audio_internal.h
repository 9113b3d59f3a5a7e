#pragma once
// Shared by the audio .cpp files only: the clip's storage.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioBackend;

struct AudioClip::Impl {
    std::string name;
    int frequency = 0;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved, native byte order
    size_t frames = 0;
    float peak = 0;

    // The back end holding a copy of the clip in its mixer's format, made on the clip's first
    // play there; told when the clip goes, and clears this when it closes first.
    mutable AudioBackend* copyHolder = nullptr;
};

}  // namespace engine
