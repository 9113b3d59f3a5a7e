#pragma once
// Sound through SDL2_mixer. SDL_mixer has one output per process, so at most one of these is
// open at a time; the world whose output holds it plays, any other stays silent.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
  public:
    // The sound device, then SDL's dummy driver; nullptr, with the reason in the log, when
    // neither opens or another back end has the mixer.
    static std::unique_ptr<MixerAudioBackend> Open();
    // Whether one is open anywhere in the process.
    static bool InUse();

    // Halts every sound, frees every clip copy and closes the mixer.
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    AudioBackendKind Kind() const override { return kind_; }
    std::string Describe() const override;
    AudioVoice StartVoice(const AudioClip& clip, bool loop, float volume) override;
    void StopVoice(const AudioVoice& voice) override;
    void SetVoiceVolume(const AudioVoice& voice, float volume) override;
    void ReleaseClip(const AudioClip& clip) override;
    int Channels() const override;
    int Sounding() const override;
    void SetPaused(bool paused) override;

  private:
    // A clip converted to the mixer's format; the chunk borrows `bytes`.
    struct MixerCopy {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> bytes;
    };

    // What a channel asks of the mix: its voice's volume and its clip's loudest sample.
    struct ChannelGain {
        float volume = 0;
        float peak = 0;
    };

    // The voice of the one stream SDL_mixer plays beside its channels.
    static constexpr int kMusicVoice = -2;

    MixerAudioBackend() = default;
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    // A long clip from a file plays as SDL_mixer's music, read from the file as it plays: the
    // same samples as a copy would give, without holding megabytes of them. One at a time; a
    // second long clip while one plays gets a copy on a channel instead.
    bool StreamsAsMusic(const AudioClip& clip) const;
    AudioVoice StartMusic(const AudioClip& clip, bool loop, float volume);
    void FreeMusic();
    int FreeChannel();
    bool Owns(const AudioVoice& voice) const;
    // Mix_Pause(channel), or every channel for -1.
    void HoldChannel(int channel);
    // Headroom: SDL_mixer adds the channels and clips the sum at full scale, so the channels
    // that sound (and `starting`, about to) are turned down together whenever their loudest
    // samples could add up past the ceiling. Volumes that go down are set before those that go
    // up, so the mixer thread never mixes a moment above the ceiling; the room a finished
    // sound leaves is given back at the next start or change of volume.
    void Rebalance(int starting = -1);

    AudioBackendKind kind_ = AudioBackendKind::Device;
    bool paused_ = false;
    // Unique in the process, so a voice of a closed back end never matches a later one.
    uint32_t session_ = 0;
    std::string driver_;
    int frequency_ = 0;
    uint16_t format_ = 0;
    int channels_ = 0;
    std::vector<uint64_t> channelOwner_;  // the serial of the voice last started on each channel
    std::vector<ChannelGain> gains_;      // by channel, on the main thread only
    uint64_t nextSerial_ = 0;
    std::unordered_map<const AudioClip*, MixerCopy> copies_;
    Mix_Music* music_ = nullptr;  // opened for musicClip_
    const AudioClip* musicClip_ = nullptr;
    uint64_t musicOwner_ = 0;  // the serial of the voice last started as music
    ChannelGain musicGain_;
};

}  // namespace engine
