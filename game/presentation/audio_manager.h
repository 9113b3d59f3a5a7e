#pragma once
// Short sound effects by name, each on its own pooled audio object, so sounds never queue or
// cut each other off. The object goes back to the pool when its sound is over.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class AudioSource;
class SceneObject;
}  // namespace engine

namespace engine {
struct Template;
}

namespace game {

class AudioManager : public engine::Component {
  public:
    static AudioManager* Instance();

    // Volume of the sounds played without one of their own; the settings' sound switch sets
    // it to 0 or 1.
    float Volume = 1;
    // The music's level under the effects.
    static constexpr float kMusicVolume = 0.45f;

    // One music loop at a time, on a source of its own: asking for the loop already playing
    // changes nothing, another one replaces it. While the music is switched off, the loop asked
    // for is only remembered, and starts when the music is switched on again.
    void PlayMusic(std::string_view clipName);
    void StopMusic();
    void SetMusicOn(bool on);
    bool MusicOn() const { return musicOn_; }
    // The settings' sound switch: effects at full volume or silent.
    void SetSoundOn(bool on) { Volume = on ? 1.f : 0.f; }
    bool SoundOn() const { return Volume > 0; }
    // The loop asked for ("" for none), and whether it is sounding now.
    const std::string& MusicName() const { return musicName_; }
    bool MusicPlaying() const;

    // The name forms look the clip up by resource name at every call. A volume of the sound's
    // own (0 to 1) is scaled by Volume, so that the switch silences every sound.
    void PlaySound(std::string_view clipName);
    void PlaySound(std::string_view clipName, float volume);
    // Loops the clip and cuts it off after `time` real seconds, whatever the time scale.
    void PlaySoundByTime(std::string_view clipName, float time);
    void PlaySound(std::shared_ptr<const engine::AudioClip> audioClip);
    void PlaySound(std::shared_ptr<const engine::AudioClip> audioClip, float volume);
    void PlaySoundByTime(std::shared_ptr<const engine::AudioClip> audioClip, float time);

    // Makes audio objects until `count` wait in the pool: called as a level is built, so that
    // the race's first sounds find theirs made.
    void PrepareSounds(size_t count);

  protected:
    void Awake() override;
    // Hands the objects of finished sounds back to the pool.
    void LateUpdate() override;

  private:
    enum class Release { StoppedOrGone, Stopped };

    engine::AudioSource* StartClip(const std::shared_ptr<const engine::AudioClip>& clip, float volume,
                                   bool loop, engine::SceneObject*& object);
    void PlayOnce(const std::shared_ptr<const engine::AudioClip>& clip, float volume, Release release);

    std::shared_ptr<const engine::Template> audioPrefab;
    // Sounds playing once, until their object goes back: a list kept by the manager rather than
    // an action sequence each, so that a coin's sound in a race allocates nothing.
    struct OneShot {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::AudioSource> source;
        Release release;
    };
    std::vector<OneShot> playing_;

    engine::AudioSource* MusicSource();
    engine::Ref<engine::AudioSource> music_;
    std::string musicName_;
    bool musicOn_ = true;
};

}  // namespace game
