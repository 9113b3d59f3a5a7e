#pragma once
// What mixes a world's sounds. The SDL_mixer back end (mixer_audio_backend.h) plays them on a
// sound device or SDL's dummy driver; the silent one mixes nothing. Sources keep their own
// time either way, so the choice only decides whether anyone hears them.
#include <cstdint>
#include <string>

namespace engine {

class AudioClip;

enum class AudioBackendKind {
    Silent,  // nothing is mixed: headless runs, tests, or no SDL audio at all
    Device,  // a sound device through SDL2_mixer (or a driver named in SDL_AUDIODRIVER)
    Dummy,   // no device could be opened: SDL's dummy driver mixes in real time and discards
};

// One sound started by a back end. The session tells voices of a closed back end from those
// of the one open now, the serial tells a channel's current sound from its former ones.
struct AudioVoice {
    uint32_t session = 0;  // 0: nothing is mixed for this voice
    int channel = -1;
    uint64_t serial = 0;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind Kind() const = 0;
    // For the log: "silent", or the SDL driver's name and the mixer's format.
    virtual std::string Describe() const = 0;

    // The clip from its start on a voice of its own; an empty voice when nothing is mixed.
    virtual AudioVoice StartVoice(const AudioClip& clip, bool loop, float volume) = 0;
    // Both ignore a voice that is no longer this back end's current sound on its channel.
    virtual void StopVoice(const AudioVoice& voice) = 0;
    virtual void SetVoiceVolume(const AudioVoice& voice, float volume) = 0;
    // Frees the back end's copy of the clip, if it made one; the clip calls it as it goes.
    virtual void ReleaseClip(const AudioClip& clip) = 0;

    // Mixer channels allocated so far (they grow with the number of overlapping sounds), and
    // how many of them are sounding right now; both 0 when silent.
    virtual int Channels() const = 0;
    virtual int Sounding() const = 0;
    // Holds every sound where it is (the app paused), or lets them go on; sounds started while
    // held start held. Nothing to do where nothing is mixed.
    virtual void SetPaused(bool /*paused*/) {}
};

class SilentAudioBackend final : public AudioBackend {
  public:
    AudioBackendKind Kind() const override;
    std::string Describe() const override;
    AudioVoice StartVoice(const AudioClip& clip, bool loop, float volume) override;
    void StopVoice(const AudioVoice& voice) override;
    void SetVoiceVolume(const AudioVoice& voice, float volume) override;
    void ReleaseClip(const AudioClip& clip) override;
    int Channels() const override;
    int Sounding() const override;
};

}  // namespace engine
