#pragma once
// A sound loaded into memory: 16-bit samples at the file's own rate and channel count.
// Clips are immutable and shared; sources hold them by shared_ptr. Clips loaded from files are
// cached per world (AudioClipCache), so a world never sees clips another world loaded.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world_service.h"

namespace engine {

class Resources;
class World;

class AudioClip {
  public:
    // The WAV resource of this name, loaded once and shared while the file is unchanged;
    // nullptr (and an error in the log) when it is missing or unreadable. Shared through the
    // current world's cache; resources that are not the current world's decode afresh each time.
    static std::shared_ptr<const AudioClip> Load(std::string_view name);  // the current world's resources
    static std::shared_ptr<const AudioClip> Load(const Resources& resources, std::string_view name);
    // The same for a file, through the current world's cache when there is a world.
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
    friend class AudioClipCache;
    explicit AudioClip(std::unique_ptr<Impl> impl);
    // Decoded without any cache; nullptr (and an error in the log) when unreadable.
    static std::shared_ptr<const AudioClip> Decode(const std::filesystem::path& path, std::string name);

    std::unique_ptr<Impl> impl_;
};

// The clips a world has loaded from files, by resource name and by path: sources look clips up
// by name at every play, and a file is decoded only once unless it changes on disk (tests and
// tools rewrite their files). A world service, made on first use; it goes, with its clips,
// with the world.
class AudioClipCache final : public WorldService {
  public:
    explicit AudioClipCache(World& world) : world_(world) {}

    // The WAV resource of this name under the world's resource roots. Asked again for a name
    // it found, it builds no path and allocates nothing (it checks that the file is unchanged):
    // callers play their sounds by name, a coin picked up in a race too, and keep no clip.
    std::shared_ptr<const AudioClip> Load(std::string_view name);
    // Load ahead of the first play, for a resource that is there; false, and nothing in the
    // log, when it is not: a missing clip is reported where it would play.
    bool Preload(std::string_view name);
    std::shared_ptr<const AudioClip> LoadFile(const std::filesystem::path& path, std::string name);
    // The clips it keeps in memory.
    size_t Count() const;
    // Lets go of the long clips (music) that nothing but the cache holds, keeping only what was
    // measured of them: played again from an unchanged file, one is made from that without
    // decoding, its samples decoded only if a mixer wants a copy. Loading any clip does it too,
    // and so does a source that lets one go.
    void ForgetUnheldLongClips();

  private:
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_time_type modified;
        uintmax_t size = 0;
        std::shared_ptr<const AudioClip> clip;  // null for a long clip let go
        // Of a long clip let go: what it was decoded to, enough to make it again.
        int frequency = 0;
        int channels = 0;
        size_t frames = 0;
        float peak = 0;
    };
    // Whether the entry's file is as it was when decoded.
    static bool Unchanged(const Entry& entry);
    // The entry's clip, made again without its samples when it was let go.
    static std::shared_ptr<const AudioClip> ClipOf(Entry& entry, std::string_view name);
    // The file decoded now; nullopt, with the reason in the log, when it cannot be.
    static std::optional<Entry> Read(const std::filesystem::path& path, std::string name);

    World& world_;
    // A name keeps its path once found: roots are only added, after those searched first, and
    // the first root that holds a name wins.
    std::map<std::string, Entry, std::less<>> named_;  // by resource name
    std::map<std::string, Entry, std::less<>> files_;  // by path
};

}  // namespace engine
