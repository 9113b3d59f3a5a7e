#pragma once
// A sound loaded into memory: 16-bit samples at the file's own rate and channel count.
// Clips are immutable and shared; sources hold them by shared_ptr.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

class AudioClip {
  public:
    // The WAV resource of this name, loaded once and shared while the file is unchanged;
    // nullptr (and an error in the log) when it is missing or unreadable.
    static std::shared_ptr<const AudioClip> Load(std::string_view name);  // the current world's resources
    static std::shared_ptr<const AudioClip> Load(const Resources& resources, std::string_view name);
    static std::shared_ptr<const AudioClip> LoadFile(const std::filesystem::path& path, std::string name);
    // A clip made in code from interleaved samples.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, std::vector<int16_t> samples,
                                                        int frequency, int channels = 1);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const;
    // Seconds of one play-through.
    double Length() const;
    int Frequency() const;
    int Channels() const;
    size_t Frames() const;
    // Largest absolute sample, 0 (silence) to 1 (full scale).
    float Peak() const;

    struct Impl;
    const Impl& Internals() const { return *impl_; }

  private:
    explicit AudioClip(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
