#pragma once
// Keyframed transform clips: local position, rotation (Euler degrees, interpolated per angle,
// so a key of 360 after 0 is a whole turn) and scale, each a list of keys at times in
// seconds. The component plays on game time while it is enabled, looping or once; a clip
// played once holds its last pose. Channels without keys leave the transform alone.
//
// Template form of a clip:
//   {"name": "idle", "loop": true,
//    "position": [[0, 0, 0, 0], [0.5, 0, 0.2, 0]],    // [time, x, y, z]
//    "rotation": [[0, 0, 0, 0], [2, 0, 360, 0]],
//    "scale":    [[0, 1, 1, 1]]}
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

struct Keyframe {
    float time = 0;
    Vec3 value{0.f};
};

struct AnimationClip {
    std::string name;
    bool loop = true;
    std::vector<Keyframe> position;
    std::vector<Keyframe> rotation;
    std::vector<Keyframe> scale;

    // The time of the last key of any channel.
    float Length() const;
    // Linear between keys, the first key's value before it and the last key's after it.
    static Vec3 Sample(const std::vector<Keyframe>& keys, float time);
};

bool ReadField(const nlohmann::json& j, AnimationClip& out);

class Animation : public Component {
  public:
    std::vector<AnimationClip> clips;
    std::string clip;    // the clip played when enabled; empty for the first
    std::string target;  // path of the descendant to animate; empty for this object
    bool playAutomatically = true;
    float speed = 1;
    bool unscaledTime = false;

    // Starts a clip (the default one when the name is empty) from its beginning; false when
    // there is no such clip.
    bool Play(const std::string& name = {});
    void Stop();
    bool IsPlaying() const { return playing_; }
    const std::string& PlayingClip() const { return playingName_; }
    float ClipTime() const { return time_; }
    // Poses the transform at a time of a clip without playing it.
    void Sample(const AnimationClip& clip, float time);
    const AnimationClip* FindClip(const std::string& name) const;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    // By index and name, since a template or code may replace the clip list while it plays.
    const AnimationClip* Current();
    SceneObject* Animated();
    static bool IsUnder(const SceneObject* object, const SceneObject* root);

    bool playing_ = false;
    size_t playingIndex_ = 0;
    std::string playingName_;
    float time_ = 0;
    Ref<SceneObject> animated_;
    std::string animatedPath_;
};

}  // namespace engine
