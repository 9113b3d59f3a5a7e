#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_internal.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

float PeakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Widening to int comes first because -32768 has no positive int16_t. That sample gives 32768
    // / 32767, slightly over 1, which the min below brings back to 1.
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return std::min(1.0f, float(peak) / 32767.0f);
}

// SDL decodes every WAV flavour (8 to 32 bit, float, ADPCM); keeping all clips as 16-bit
// samples makes the mixer conversion and the silent back end's arithmetic one case each.
std::unique_ptr<AudioClip::Impl> DecodeWav(const fs::path& path, std::string name, std::string& error) {
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.string().c_str(), &wav, &buffer, &length)) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so only the sample format changes. The result
    // is 1 when a conversion is needed, 0 when the data is already in the target format, and
    // negative on failure.
    const int built =
        SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq);
    if (built < 0) {
        error = SDL_GetError();
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size: 1000
    // bytes of 8-bit audio become 2000 bytes of 16-bit.
    std::vector<uint8_t> work(size_t(length) * size_t(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    size_t bytes = length;
    if (built == 1) {
        cvt.buf = work.data();
        cvt.len = int(length);
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        bytes = size_t(cvt.len_cvt);
    }
    auto impl = std::make_unique<AudioClip::Impl>();
    impl->name = std::move(name);
    impl->frequency = wav.freq;
    impl->channels = std::max<int>(1, wav.channels);
    impl->samples.resize(bytes / sizeof(int16_t));
    std::memcpy(impl->samples.data(), work.data(), impl->samples.size() * sizeof(int16_t));
    // Only whole frames are kept: 7 stereo samples make 3 frames, and the resize drops the seventh
    // sample.
    impl->frames = impl->samples.size() / size_t(impl->channels);
    impl->samples.resize(impl->frames * size_t(impl->channels));
    impl->peak = PeakOf(impl->samples);
    return impl;
}

// Long clips stay in a world's cache only while something else holds them, and only what was
// measured of them stays after: their samples would keep memory for the rest of the run. Short
// sounds stay, so that playing them again never decodes during a race.

std::optional<fs::path> FindClip(const Resources& resources, std::string_view name) {
    auto path = resources.Find(name, ".wav");
    if (!path) Log::Error("audio clip not found: " + std::string(name));
    return path;
}

}  // namespace

bool AudioClip::Impl::EnsureSamples() const {
    if (!samples.empty() || frames == 0) return true;
    if (file.empty()) return false;
    std::string error;
    auto again = DecodeWav(file, name, error);
    if (!again) {
        Log::Error("audio clip " + name + ": cannot decode " + file.string() + " again: " + error);
        return false;
    }
    // What was measured of the clip (its length, its loudest sample) must stay true.
    if (again->frames != frames || again->frequency != frequency || again->channels != channels ||
        again->peak != peak) {
        Log::Error("audio clip " + name + ": " + file.string() + " changed since it was loaded");
        return false;
    }
    samples = std::move(again->samples);
    return true;
}

void AudioClip::Impl::ReleaseSamples() const {
    if (file.empty()) return;
    std::vector<int16_t>().swap(samples);
}

AudioClip::AudioClip(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioClip::~AudioClip() {
    // The back end finds its copy by this clip's address, so the entry must go before the address
    // can be reused. impl_ is still alive here, which ReleaseClip needs to clear copyHolder.
    if (impl_->copyHolder) impl_->copyHolder->ReleaseClip(*this);
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    World* world = World::CurrentOrNull();
    if (!world) {
        Log::Error("audio clip " + std::string(name) + ": no world to load it from");
        return nullptr;
    }
    return world->Service<AudioClipCache>().Load(name);
}

std::shared_ptr<const AudioClip> AudioClip::Load(const Resources& resources, std::string_view name) {
    World* world = World::CurrentOrNull();
    // The same name can lead to another file under other resources, so the cache serves only the
    // very object the current world owns.
    if (world && &world->Resources() == &resources) return world->Service<AudioClipCache>().Load(name);
    auto path = FindClip(resources, name);
    return path ? Decode(*path, std::string(name)) : nullptr;
}

std::shared_ptr<const AudioClip> AudioClip::LoadFile(const fs::path& path, std::string name) {
    if (World* world = World::CurrentOrNull())
        return world->Service<AudioClipCache>().LoadFile(path, std::move(name));
    return Decode(path, std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::Decode(const fs::path& path, std::string name) {
    std::string error;
    auto impl = DecodeWav(path, name, error);
    if (!impl) {
        Log::Error("audio clip " + name + ": cannot decode " + path.string() + ": " + error);
        return nullptr;
    }
    impl->file = path;
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(impl)));
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples,
                                                        int frequency, int channels) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    // A rate of at least 1 keeps Length from dividing by zero.
    impl->frequency = std::max(1, frequency);
    impl->channels = std::clamp(channels, 1, 8);
    impl->frames = samples.size() / size_t(impl->channels);
    samples.resize(impl->frames * size_t(impl->channels));
    impl->samples = std::move(samples);
    impl->peak = PeakOf(impl->samples);
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(impl)));
}

const std::string& AudioClip::Name() const {
    return impl_->name;
}
double AudioClip::Length() const {
    // 22050 frames at 44100 Hz last 0.5 seconds; a clip without frames lasts 0.
    return double(impl_->frames) / double(impl_->frequency);
}
int AudioClip::Frequency() const {
    return impl_->frequency;
}
int AudioClip::Channels() const {
    return impl_->channels;
}
size_t AudioClip::Frames() const {
    return impl_->frames;
}
float AudioClip::Peak() const {
    return impl_->peak;
}

bool AudioClipCache::Unchanged(const Entry& entry) {
    std::error_code ec;
    const auto modified = fs::last_write_time(entry.path, ec);
    if (ec || modified != entry.modified) return false;
    const uintmax_t size = fs::file_size(entry.path, ec);
    return !ec && size == entry.size;
}

size_t AudioClipCache::Count() const {
    size_t count = 0;
    for (const auto* entries : {&named_, &files_})
        for (const auto& [key, entry] : *entries)
            count += entry.clip ? 1 : 0;
    return count;
}

void AudioClipCache::ForgetUnheldLongClips() {
    for (auto* entries : {&named_, &files_})
        for (auto& [key, entry] : *entries) {
            if (!entry.clip || entry.clip.use_count() != 1) continue;
            const AudioClip::Impl& data = entry.clip->Internals();
            if (!data.Long()) continue;
            entry.frequency = data.frequency;
            entry.channels = data.channels;
            entry.frames = data.frames;
            entry.peak = data.peak;
            entry.clip.reset();
        }
}

std::shared_ptr<const AudioClip> AudioClipCache::ClipOf(Entry& entry, std::string_view name) {
    if (!entry.clip) {
        // Decoding music again would cost a hitch at every change of screen; what a stream
        // needs (its length and its loudest sample, which sets its gain) is known already.
        auto impl = std::make_unique<AudioClip::Impl>();
        impl->name = std::string(name);
        impl->frequency = entry.frequency;
        impl->channels = entry.channels;
        impl->file = entry.path;
        impl->frames = entry.frames;
        impl->peak = entry.peak;
        entry.clip = std::shared_ptr<const AudioClip>(new AudioClip(std::move(impl)));
    }
    return entry.clip;
}

std::optional<AudioClipCache::Entry> AudioClipCache::Read(const fs::path& path, std::string name) {
    std::error_code ec;
    const auto modified = fs::last_write_time(path, ec);
    const uintmax_t size = ec ? 0 : fs::file_size(path, ec);
    if (ec) {
        Log::Error("audio clip " + name + ": cannot read " + path.string());
        return std::nullopt;
    }
    auto clip = AudioClip::Decode(path, std::move(name));
    if (!clip) return std::nullopt;
    return Entry{path, modified, size, std::move(clip)};
}

std::shared_ptr<const AudioClip> AudioClipCache::Load(std::string_view name) {
    const auto it = named_.find(name);
    if (it != named_.end() && Unchanged(it->second)) {
        auto clip = ClipOf(it->second, name);
        ForgetUnheldLongClips();
        return clip;
    }
    const auto path = FindClip(world_.Resources(), name);
    if (!path) return nullptr;
    std::optional<Entry> entry = Read(*path, std::string(name));
    if (!entry) return nullptr;
    auto clip = entry->clip;
    if (it != named_.end())
        it->second = std::move(*entry);
    else
        named_.emplace(std::string(name), std::move(*entry));
    // The one loaded now is held here.
    ForgetUnheldLongClips();
    return clip;
}

bool AudioClipCache::Preload(std::string_view name) {
    if (named_.contains(name)) return true;
    return world_.Resources().Find(name, ".wav") && Load(name);
}

std::shared_ptr<const AudioClip> AudioClipCache::LoadFile(const fs::path& path, std::string name) {
    const std::string key = path.string();
    const auto it = files_.find(key);
    if (it != files_.end() && (!it->second.clip || it->second.clip->Name() == name) &&
        Unchanged(it->second)) {
        auto clip = ClipOf(it->second, name);
        ForgetUnheldLongClips();
        return clip;
    }
    std::optional<Entry> entry = Read(path, std::move(name));
    if (!entry) return nullptr;
    auto clip = entry->clip;
    files_.insert_or_assign(key, std::move(*entry));
    ForgetUnheldLongClips();
    return clip;
}

}  // namespace engine
