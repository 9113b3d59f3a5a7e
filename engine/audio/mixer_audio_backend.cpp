#include "engine/audio/mixer_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_internal.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// About 23 ms at 44.1 kHz: short enough that a pick-up sounds on its frame, long enough for
// software mixing on a slow phone.
constexpr int kChunkFrames = 1024;
constexpr int kFirstMixChannels = 16;

// SDL_mixer's output is process-wide; these only say who has it and number its openings.
MixerAudioBackend* g_open = nullptr;
uint32_t g_lastSession = 0;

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

int MixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The loudest the sum of the sounding channels may get, as a share of full scale: any number
// of overlapping sounds stays below the clipping point, with room for a volume's rounding.
constexpr float kMixCeiling = 0.9f;

// The clip's samples in the mixer's format, in `out` of exactly the converted length. SDL's
// conversion works in place in a buffer of `len_mult` times the input (four times for mono to
// stereo through floats): a clip converted whole would keep that slack for as long as the mixer
// holds it. Without a change of rate every output sample depends on one input frame alone, so
// the clip goes through in blocks and only the result is kept; a change of rate (which looks
// at neighbouring frames) converts the clip whole, as before, and keeps the converted part.
bool Convert(SDL_AudioCVT& cvt, bool needed, const AudioClip::Impl& data, std::vector<uint8_t>& out) {
    const auto* input = reinterpret_cast<const uint8_t*>(data.samples.data());
    const size_t bytes = data.samples.size() * sizeof(int16_t);
    if (!needed) {
        out.assign(input, input + bytes);
        return true;
    }
    const size_t multiple = size_t(std::max(1, cvt.len_mult));
    if (cvt.rate_incr != 1.0) {
        std::vector<uint8_t> work(bytes * multiple);
        std::memcpy(work.data(), input, bytes);
        cvt.buf = work.data();
        cvt.len = int(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        out.assign(work.data(), work.data() + cvt.len_cvt);
        return true;
    }
    constexpr size_t kBlockFrames = 16384;
    const size_t frameBytes = size_t(data.channels) * sizeof(int16_t);
    const size_t block = kBlockFrames * frameBytes;
    std::vector<uint8_t> work(std::min(bytes, block) * multiple);
    out.clear();
    out.reserve(size_t(double(bytes) * cvt.len_ratio + 0.5));
    for (size_t at = 0; at < bytes; at += block) {
        const size_t n = std::min(block, bytes - at);
        std::memcpy(work.data(), input + at, n);
        cvt.buf = work.data();
        cvt.len = int(n);
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        out.insert(out.end(), work.data(), work.data() + cvt.len_cvt);
    }
    return true;
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    if (g_open) {
        // SDL_mixer would count a second opening and let the first close pull the output from
        // under the other world, so the later world goes without.
        Log::Warning("audio: another world's output has the mixer; this one is silent");
        return nullptr;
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
            return nullptr;
        }
    }
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend);
    Uint16 format = 0;
    Mix_QuerySpec(&backend->frequency_, &format, &backend->channels_);
    backend->format_ = format;
    if (++g_lastSession == 0) ++g_lastSession;
    backend->session_ = g_lastSession;
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver ? driver : "";
    backend->kind_ = backend->driver_ == "dummy" ? AudioBackendKind::Dummy : AudioBackendKind::Device;
    backend->channelOwner_.assign(size_t(Mix_AllocateChannels(kFirstMixChannels)), 0);
    backend->gains_.assign(backend->channelOwner_.size(), {});
    g_open = backend.get();
    return backend;
}

bool MixerAudioBackend::InUse() {
    return g_open != nullptr;
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    FreeMusic();
    for (const auto& [clip, copy] : copies_) {
        Mix_FreeChunk(copy.chunk);
        clip->Internals().copyHolder = nullptr;
    }
    copies_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (g_open == this) g_open = nullptr;
}

std::string MixerAudioBackend::Describe() const {
    const char* kind = kind_ == AudioBackendKind::Dummy ? "dummy" : "device";
    return std::string(kind) + " (SDL driver " + driver_ + ", " + std::to_string(frequency_) + " Hz, " +
           std::to_string(channels_) + " channels)";
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip) {
    if (auto it = copies_.find(&clip); it != copies_.end()) return it->second.chunk;
    const AudioClip::Impl& data = clip.Internals();
    if (data.frames == 0) return nullptr;
    // Only one back end is open at a time, but a clip must never point at two.
    if (data.copyHolder && data.copyHolder != this) data.copyHolder->ReleaseClip(clip);
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(data.channels), data.frequency, format_,
                                        Uint8(channels_), frequency_);
    if (built < 0) {
        Log::Error("audio clip " + data.name + ": cannot convert for the mixer: " + SDL_GetError());
        return nullptr;
    }
    if (!data.EnsureSamples()) return nullptr;
    MixerCopy copy;
    if (!Convert(cvt, built == 1, data, copy.bytes)) {
        Log::Error("audio clip " + data.name + ": cannot convert for the mixer: " + SDL_GetError());
        return nullptr;
    }
    const size_t length = copy.bytes.size();
    copy.chunk = Mix_QuickLoad_RAW(copy.bytes.data(), Uint32(length));
    if (!copy.chunk) {
        Log::Error("audio clip " + data.name + ": " + Mix_GetError());
        return nullptr;
    }
    // Moving the vector keeps its buffer, which the chunk points into.
    Mix_Chunk* chunk = copy.chunk;
    copies_.emplace(&clip, std::move(copy));
    data.copyHolder = this;
    // The mixer plays its own copy; the clip's samples are only needed again for another one.
    data.ReleaseSamples();
    return chunk;
}

void MixerAudioBackend::FreeMusic() {
    if (!music_) return;
    // Mix_FreeMusic halts it first if it plays.
    Mix_FreeMusic(music_);
    music_ = nullptr;
    if (musicClip_ && !copies_.count(musicClip_)) musicClip_->Internals().copyHolder = nullptr;
    musicClip_ = nullptr;
    musicOwner_ = 0;
    musicGain_ = {};
}

bool MixerAudioBackend::StreamsAsMusic(const AudioClip& clip) const {
    const AudioClip::Impl& data = clip.Internals();
    if (data.file.empty() || !data.Long()) return false;
    // Another voice has the stream.
    return !(musicOwner_ != 0 && musicClip_ != nullptr && Mix_PlayingMusic());
}

AudioVoice MixerAudioBackend::StartMusic(const AudioClip& clip, bool loop, float volume) {
    const AudioClip::Impl& data = clip.Internals();
    if (musicClip_ != &clip) {
        FreeMusic();
        music_ = Mix_LoadMUS(data.file.string().c_str());
        if (!music_) {
            Log::Error("audio: cannot stream " + clip.Name() + ": " + Mix_GetError());
            return {};
        }
        if (data.copyHolder && data.copyHolder != this) data.copyHolder->ReleaseClip(clip);
        musicClip_ = &clip;
        data.copyHolder = this;
        // What it sounds like is read from the file from now on.
        data.ReleaseSamples();
    }
    musicGain_ = {std::clamp(volume, 0.f, 1.f), clip.Peak()};
    if (paused_)
        Mix_VolumeMusic(0);
    else
        Rebalance(kMusicVoice);
    // SDL_mixer counts plays here: 1 plays it once.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) < 0) {
        Log::Error("audio: cannot play " + clip.Name() + ": " + Mix_GetError());
        musicGain_ = {};
        return {};
    }
    if (paused_) {
        Mix_PauseMusic();
        Rebalance(kMusicVoice);
    }
    musicOwner_ = ++nextSerial_;
    return {session_, kMusicVoice, musicOwner_};
}

void MixerAudioBackend::ReleaseClip(const AudioClip& clip) {
    if (musicClip_ == &clip) FreeMusic();
    auto it = copies_.find(&clip);
    if (it == copies_.end()) return;
    // Mix_FreeChunk halts the channels still playing it before the samples go away.
    Mix_FreeChunk(it->second.chunk);
    copies_.erase(it);
    clip.Internals().copyHolder = nullptr;
}

int MixerAudioBackend::FreeChannel() {
    const int free = Mix_GroupAvailable(-1);
    if (free >= 0) return free;
    // Every channel is busy: sounds never cut each other off, so the mixer grows instead.
    const int had = Mix_AllocateChannels(-1);
    const int now = Mix_AllocateChannels(std::max(kFirstMixChannels, had * 2));
    channelOwner_.resize(size_t(now), 0);
    gains_.resize(size_t(now));
    return now > had ? had : -1;
}

bool MixerAudioBackend::Owns(const AudioVoice& voice) const {
    if (voice.channel == kMusicVoice) return voice.session == session_ && musicOwner_ == voice.serial;
    return voice.session == session_ && voice.channel >= 0 && size_t(voice.channel) < channelOwner_.size() &&
           channelOwner_[size_t(voice.channel)] == voice.serial;
}

AudioVoice MixerAudioBackend::StartVoice(const AudioClip& clip, bool loop, float volume) {
    // A stream that cannot be opened leaves the clip to a copy.
    if (StreamsAsMusic(clip))
        if (const AudioVoice voice = StartMusic(clip, loop, volume); voice.session != 0) return voice;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return {};
    const int channel = FreeChannel();
    if (channel < 0) {
        Log::Error("audio: no free mixer channel for " + clip.Name());
        return {};
    }
    // Turned down with the others before its first sample is mixed. While held, the mixer's
    // thread may take a slice of the new sound before it is paused: at no volume, so that
    // nothing of it is heard until the output goes on.
    gains_[size_t(channel)] = {std::clamp(volume, 0.f, 1.f), clip.Peak()};
    if (paused_)
        Mix_Volume(channel, 0);
    else
        Rebalance(channel);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        gains_[size_t(channel)] = {};
        Log::Error("audio: cannot play " + clip.Name() + ": " + Mix_GetError());
        return {};
    }
    if (paused_) {
        HoldChannel(channel);
        Rebalance(channel);
    }
    const uint64_t serial = ++nextSerial_;
    channelOwner_[size_t(channel)] = serial;
    return {session_, channel, serial};
}

void MixerAudioBackend::StopVoice(const AudioVoice& voice) {
    if (!Owns(voice)) return;
    if (voice.channel == kMusicVoice) {
        Mix_HaltMusic();
        musicOwner_ = 0;
        musicGain_ = {};
        return;
    }
    Mix_HaltChannel(voice.channel);
    channelOwner_[size_t(voice.channel)] = 0;
    gains_[size_t(voice.channel)] = {};
}

void MixerAudioBackend::SetVoiceVolume(const AudioVoice& voice, float volume) {
    if (!Owns(voice)) return;
    ChannelGain& gain = voice.channel == kMusicVoice ? musicGain_ : gains_[size_t(voice.channel)];
    gain.volume = std::clamp(volume, 0.f, 1.f);
    Rebalance();
}

void MixerAudioBackend::Rebalance(int starting) {
    const auto counts = [starting](int c) { return c == starting || Mix_Playing(c); };
    const bool music = starting == kMusicVoice || (musicOwner_ != 0 && Mix_PlayingMusic());
    float loudest = music ? musicGain_.volume * musicGain_.peak : 0.f;
    for (size_t c = 0; c < gains_.size(); ++c)
        if (counts(int(c))) loudest += gains_[c].volume * gains_[c].peak;
    const float share = loudest > kMixCeiling ? kMixCeiling / loudest : 1.f;
    for (const bool louder : {false, true}) {
        if (music) {
            const int now = Mix_VolumeMusic(-1), wanted = MixVolume(musicGain_.volume * share);
            if ((wanted > now) == louder && wanted != now) Mix_VolumeMusic(wanted);
        }
        for (size_t c = 0; c < gains_.size(); ++c) {
            if (!counts(int(c))) continue;
            const int now = Mix_Volume(int(c), -1), wanted = MixVolume(gains_[c].volume * share);
            if ((wanted > now) == louder && wanted != now) Mix_Volume(int(c), wanted);
        }
    }
}

int MixerAudioBackend::Channels() const {
    return Mix_AllocateChannels(-1);
}

void MixerAudioBackend::HoldChannel(int channel) {
    // SDL_mixer marks a channel paused with the tick count of the moment, and 0 reads as not
    // paused: in the first millisecond after SDL started, a pause would not hold.
    while (SDL_GetTicks() == 0)
        SDL_Delay(1);
    Mix_Pause(channel);
}

void MixerAudioBackend::SetPaused(bool paused) {
    paused_ = paused;
    if (paused) {
        HoldChannel(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

int MixerAudioBackend::Sounding() const {
    return Mix_Playing(-1) + (musicOwner_ != 0 && Mix_PlayingMusic() ? 1 : 0);
}

}  // namespace engine
