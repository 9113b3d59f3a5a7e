#pragma once
// Plays one clip at a time on a voice of its world's AudioOutput; any number of sources sound
// together. A source is playing from Play until Stop, until it is disabled or deactivated, or, when not
// looping, until the clip's length has passed in real time: the time scale never stretches
// a sound, and the answer is the same whether a device, the dummy driver or nothing mixes it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class ComponentRegistry;

class AudioSource : public Component {
  public:
    AudioSource() = default;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Changing the clip stops what is playing.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    // By resource name; an unknown name leaves no clip and logs an error.
    void SetClip(std::string_view name);

    // 0 to 1; values outside are clamped. Applies at once to a playing sound.
    float Volume() const;
    void SetVolume(float volume);
    // Read when Play starts the sound.
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool PlayOnEnable() const { return playOnEnable_; }
    void SetPlayOnEnable(bool play) { playOnEnable_ = play; }

    // Starts the clip from its beginning, restarting it if it was playing. Does nothing without
    // a clip or while the source is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Real seconds since Play, or 0 when not playing.
    double PlayingFor() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend void RegisterAudioTypes(ComponentRegistry& registry);

    void ReleaseVoice();
    double Now() const;

    // Template fields.
    std::string clipName_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnEnable_ = false;

    std::shared_ptr<const AudioClip> clip_;
    AudioVoice voice_;
    bool playing_ = false;
    bool playingLoop_ = false;
    double startedAt_ = 0;
};

}  // namespace engine
