#pragma once
// Shared by the audio .cpp files only: the clip's storage.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioBackend;

// Clips holding more samples than this (music, some seconds long) are kept only while something
// holds them, and a mixer streams them from their file instead of keeping a copy.
constexpr size_t kLongClipSamples = size_t(44100) * 8;

struct AudioClip::Impl {
    std::string name;
    int frequency = 0;
    int channels = 1;
    // Interleaved, native byte order. A clip decoded from `file` lets them go once a mixer has
    // its own copy in its format, and decodes them again when another copy is wanted.
    mutable std::vector<int16_t> samples;
    std::filesystem::path file;  // empty for a clip made in code
    size_t frames = 0;
    float peak = 0;

    // The samples, decoded again from the file when they were let go; false (with the reason in
    // the log) when the file no longer holds the same sound.
    bool EnsureSamples() const;
    // Lets the samples go when they can be decoded again.
    void ReleaseSamples() const;
    bool Long() const { return frames * size_t(channels) > kLongClipSamples; }

    // The back end holding a copy of the clip in its mixer's format, made on the clip's first
    // play there; told when the clip goes, and clears this when it closes first.
    mutable AudioBackend* copyHolder = nullptr;
};

}  // namespace engine
