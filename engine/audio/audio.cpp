#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "engine/audio/audio_internal.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// About 23 ms at 44.1 kHz: short enough that a pick-up sounds on its frame, long enough for
// software mixing on a slow phone.
constexpr int kChunkFrames = 1024;
constexpr int kFirstMixChannels = 16;

struct Output {
    AudioBackend backend = AudioBackend::Silent;
    // Bumped at every open, so voices and clip copies of a closed output are recognised as stale.
    uint32_t session = 0;
    bool open = false;
    std::string driver;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    std::vector<uint64_t> channelOwner;  // the serial of the voice last started on each channel
    uint64_t nextSerial = 0;
    std::set<const AudioClip::Impl*> clipsWithChunks;
};

// Never destroyed: clips cached for the whole process release their mixer copies through it,
// and static destruction order would otherwise be a coin toss at exit.
Output& Out() {
    static Output* output = new Output;
    return *output;
}

bool OpenMixer(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void FreeChunk(const AudioClip::Impl& clip) {
    if (!clip.chunk) return;
    // Mix_FreeChunk halts the channels still playing it before the samples go away.
    if (Out().open && clip.chunkSession == Out().session)
        Mix_FreeChunk(clip.chunk);
    else
        SDL_free(clip.chunk);
    clip.chunk = nullptr;
    clip.chunkSession = 0;
    clip.converted.clear();
    clip.converted.shrink_to_fit();
}

Mix_Chunk* ChunkFor(const AudioClip::Impl& clip) {
    Output& out = Out();
    if (clip.chunk && clip.chunkSession == out.session) return clip.chunk;
    FreeChunk(clip);
    if (clip.frames == 0) return nullptr;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels), clip.frequency, out.format,
                                        Uint8(out.channels), out.frequency);
    if (built < 0) {
        Log::Error("audio clip " + clip.name + ": cannot convert for the mixer: " + SDL_GetError());
        return nullptr;
    }
    const size_t bytes = clip.samples.size() * sizeof(int16_t);
    clip.converted.assign(bytes * size_t(std::max(1, cvt.len_mult)), 0);
    std::memcpy(clip.converted.data(), clip.samples.data(), bytes);
    size_t length = bytes;
    if (built == 1) {
        cvt.buf = clip.converted.data();
        cvt.len = int(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("audio clip " + clip.name + ": cannot convert for the mixer: " + SDL_GetError());
            return nullptr;
        }
        length = size_t(cvt.len_cvt);
    }
    // The chunk borrows our buffer, so its lifetime stays with the clip.
    clip.chunk = Mix_QuickLoad_RAW(clip.converted.data(), Uint32(length));
    if (!clip.chunk) {
        Log::Error("audio clip " + clip.name + ": " + Mix_GetError());
        return nullptr;
    }
    clip.chunkSession = out.session;
    out.clipsWithChunks.insert(&clip);
    return clip.chunk;
}

int FreeChannel() {
    Output& out = Out();
    const int free = Mix_GroupAvailable(-1);
    if (free >= 0) return free;
    // Every channel is busy: sounds never cut each other off, so the mixer grows instead.
    const int had = Mix_AllocateChannels(-1);
    const int now = Mix_AllocateChannels(std::max(kFirstMixChannels, had * 2));
    out.channelOwner.resize(size_t(now), 0);
    return now > had ? had : -1;
}

bool Owns(const audio_detail::VoiceId& voice) {
    const Output& out = Out();
    return voice.session != 0 && out.open && voice.session == out.session && voice.channel >= 0 &&
           size_t(voice.channel) < out.channelOwner.size() &&
           out.channelOwner[size_t(voice.channel)] == voice.serial;
}

int MixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

const char* BackendName(AudioBackend backend) {
    switch (backend) {
        case AudioBackend::Silent:
            return "silent";
        case AudioBackend::Device:
            return "device";
        case AudioBackend::Dummy:
            return "dummy";
    }
    return "?";
}

}  // namespace

AudioBackend Audio::Init(bool headless) {
    Shutdown();
    Output& out = Out();
    if (headless) {
        Log::Info("audio: silent (headless)");
        return out.backend;
    }
    std::string error;
    bool opened = OpenMixer(error);
    if (!opened) {
        Log::Warning("audio: no sound device (" + error + "); using SDL's dummy driver");
        // Override: an SDL_AUDIODRIVER in the environment would otherwise win over the hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = OpenMixer(error);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            Log::Warning("audio: the dummy driver failed too (" + error + "); sound is silent");
            return out.backend;
        }
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    out.open = true;
    ++out.session;
    if (out.session == 0) ++out.session;
    out.frequency = frequency;
    out.format = format;
    out.channels = channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    out.driver = driver ? driver : "";
    out.backend = out.driver == "dummy" ? AudioBackend::Dummy : AudioBackend::Device;
    out.channelOwner.assign(size_t(Mix_AllocateChannels(kFirstMixChannels)), 0);
    Log::Info("audio: " + Describe());
    return out.backend;
}

void Audio::Shutdown() {
    Output& out = Out();
    if (!out.open) return;
    Mix_HaltChannel(-1);
    // Copy first: freeing a chunk edits the set.
    const std::vector<const AudioClip::Impl*> clips(out.clipsWithChunks.begin(), out.clipsWithChunks.end());
    for (const AudioClip::Impl* clip : clips)
        FreeChunk(*clip);
    out.clipsWithChunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    out.open = false;
    out.backend = AudioBackend::Silent;
    out.driver.clear();
    out.channelOwner.clear();
}

AudioBackend Audio::Backend() {
    return Out().backend;
}

std::string Audio::Describe() {
    const Output& out = Out();
    if (!out.open) return "silent";
    return std::string(BackendName(out.backend)) + " (SDL driver " + out.driver + ", " +
           std::to_string(out.frequency) + " Hz, " + std::to_string(out.channels) + " channels)";
}

int Audio::Channels() {
    return Out().open ? Mix_AllocateChannels(-1) : 0;
}

int Audio::Sounding() {
    return Out().open ? Mix_Playing(-1) : 0;
}

namespace audio_detail {

VoiceId StartVoice(const AudioClip& clip, bool loop, float volume) {
    Output& out = Out();
    if (!out.open) return {};
    Mix_Chunk* chunk = ChunkFor(clip.Internals());
    if (!chunk) return {};
    const int channel = FreeChannel();
    if (channel < 0) {
        Log::Error("audio: no free mixer channel for " + clip.Name());
        return {};
    }
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Error("audio: cannot play " + clip.Name() + ": " + Mix_GetError());
        return {};
    }
    const uint64_t serial = ++out.nextSerial;
    out.channelOwner[size_t(channel)] = serial;
    return {out.session, channel, serial};
}

void StopVoice(const VoiceId& voice) {
    if (!Owns(voice)) return;
    Mix_HaltChannel(voice.channel);
    Out().channelOwner[size_t(voice.channel)] = 0;
}

void SetVoiceVolume(const VoiceId& voice, float volume) {
    if (Owns(voice)) Mix_Volume(voice.channel, MixVolume(volume));
}

void ReleaseClip(const AudioClip::Impl& clip) {
    FreeChunk(clip);
    Out().clipsWithChunks.erase(&clip);
}

}  // namespace audio_detail

void RegisterAudioTypes(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clipName_)
        .Field("volume", &AudioSource::volume_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnEnable", &AudioSource::playOnEnable_);
}

}  // namespace engine
