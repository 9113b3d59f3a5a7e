#pragma once
// A named keyframe animation of a component and its children: position, scale, alpha,
// rotation and visibility, played once, a number of times or without end, on real time.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ref.h"
#include "engine/flow/easing.h"
#include "engine/flow/tweens.h"

namespace engine::ui {

class GComponent;
class GObject;

enum class TransitionProperty { XY, Scale, Alpha, Rotation, Visible };

struct Keyframe {
    double time = 0;
    std::vector<float> value;   // two numbers for XY and Scale, one for the others
    Ease ease = Ease::OutQuad;  // of the way from this key to the next
};

struct TransitionTrack {
    std::string target;  // a child's name; empty for the component itself
    TransitionProperty property = TransitionProperty::XY;
    std::vector<Keyframe> keys;  // in time order
};

class Transition {
  public:
    static constexpr int kForever = -1;

    Transition(GComponent& owner, std::string name);
    // Adds to the component the transition its layout describes. Read after the component's
    // children, which the tracks name; a track of an unknown property is skipped with a
    // warning.
    static Transition* Read(GComponent& owner, const nlohmann::json& data);
    ~Transition();
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    const std::string& Name() const { return name_; }
    void AddTrack(TransitionTrack track);
    const std::vector<TransitionTrack>& Tracks() const { return tracks_; }
    double Length() const;

    // Starts from the beginning (restarting a running play). times: how often to run through,
    // kForever for no end. onComplete runs after the last run; never for kForever.
    void Play(std::function<void()> onComplete = {}, int times = 1, double delay = 0);
    // Leaves the animated properties where they are, or at the end values; the completion
    // callback runs only when asked.
    void Stop(bool setToEnd = false, bool runCompletion = false);
    bool Playing() const { return playing_; }

    // Puts every track at this time of one run.
    void Evaluate(double t);

    bool autoPlay = false;
    int autoPlayTimes = 1;

  private:
    void StartRun(double delay);
    void RunEnded();
    void ResolveTargets();
    GObject* Target(size_t track);

    GComponent& owner_;
    std::string name_;
    std::vector<TransitionTrack> tracks_;
    std::vector<Ref<GObject>> targets_;  // by track; empty names leave them unset
    TweenHandle tween_;
    std::function<void()> onComplete_;
    int remaining_ = 0;
    bool playing_ = false;
};

}  // namespace engine::ui
