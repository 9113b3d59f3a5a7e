/*
 * Reads keyframe tracks from layout data and plays them by driving one linear tween over the time
 * of a run. Play sets the run count and calls StartRun, which finds the targets, shows the first
 * frame and starts the tween; its updates go to Evaluate and its end to RunEnded, which starts
 * another run or calls the completion callback. Easing is applied between keys in Evaluate, so the
 * tween itself must stay linear. Stop and the destructor kill the tween, whose callbacks hold a
 * pointer to the transition.
 */
#include "engine/ui/transition.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "engine/core/log.h"
#include "engine/ui/g_component.h"
#include "engine/ui/g_tween.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

namespace {

std::optional<TransitionProperty> PropertyOf(std::string_view s) {
    if (s == "xy") return TransitionProperty::XY;
    if (s == "scale") return TransitionProperty::Scale;
    if (s == "alpha") return TransitionProperty::Alpha;
    if (s == "rotation") return TransitionProperty::Rotation;
    if (s == "visible") return TransitionProperty::Visible;
    return std::nullopt;
}

// Brings the accepted forms to a list of floats: 0.5 gives {0.5}, true gives {1}, and [10, 20]
// gives {10, 20}. Anything else gives an empty list, which Evaluate treats as no value.
std::vector<float> KeyValue(const nlohmann::json& v) {
    std::vector<float> out;
    if (v.is_number())
        out.push_back(v.get<float>());
    else if (v.is_boolean())
        out.push_back(v.get<bool>() ? 1.f : 0.f);
    else if (v.is_array())
        for (const auto& e : v)
            if (e.is_number()) out.push_back(e.get<float>());
    return out;
}

}  // namespace

Transition::Transition(GComponent& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

Transition* Transition::Read(GComponent& owner, const nlohmann::json& data) {
    std::string name;
    json::ReadString(data, "name", name);
    Transition* transition = owner.AddTransition(name);
    json::ReadBool(data, "autoPlay", transition->autoPlay);
    json::ReadInt(data, "times", transition->autoPlayTimes);
    const auto* tracks = json::Member(data, "tracks");
    if (!tracks || !tracks->is_array()) return transition;
    for (const auto& tr : *tracks) {
        TransitionTrack track;
        json::ReadString(tr, "target", track.target);
        std::string type;
        json::ReadString(tr, "type", type);
        auto property = PropertyOf(type);
        if (!property) {
            Log::Warning("UI layout: transition " + name + " of " + owner.Name() + " animates unknown \"" +
                         type + "\"");
            continue;
        }
        track.property = *property;
        // The track is kept despite the warning, because targets are looked up again by name
        // during play and the child may be added later.
        if (!track.target.empty() && !owner.GetChild(track.target))
            Log::Warning("UI layout: transition " + name + " of " + owner.Name() + " names no child \"" +
                         track.target + "\"");
        if (const auto* keys = json::Member(tr, "keys"); keys && keys->is_array()) {
            for (const auto& k : *keys) {
                Keyframe key;
                json::ReadDouble(k, "time", key.time);
                if (const auto* v = json::Member(k, "value")) key.value = KeyValue(*v);
                std::string ease;
                // An unknown ease leaves the keyframe's default in place.
                if (json::ReadString(k, "ease", ease) && !json::ParseEase(ease, key.ease))
                    Log::Warning("UI layout: unknown ease \"" + ease + "\"");
                track.keys.push_back(std::move(key));
            }
        }
        transition->AddTrack(std::move(track));
    }
    return transition;
}

Transition::~Transition() {
    tween_.Kill();
}

void Transition::AddTrack(TransitionTrack track) {
    // Length and Evaluate rely on this order. The stable sort keeps keys of equal time as listed,
    // so two keys at one time can make a jump from the first value to the second.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    tracks_.push_back(std::move(track));
}

double Transition::Length() const {
    double length = 0;
    for (const auto& track : tracks_)
        if (!track.keys.empty()) length = std::max(length, track.keys.back().time);
    return length;
}

// A play in progress is replaced and its callback is dropped without being called. Counts below 1
// other than kForever become 1.
void Transition::Play(std::function<void()> onComplete, int times, double delay) {
    tween_.Kill();
    onComplete_ = std::move(onComplete);
    remaining_ = times == kForever ? kForever : std::max(times, 1);
    playing_ = true;
    StartRun(delay);
}

void Transition::StartRun(double delay) {
    ResolveTargets();
    const double length = Length();
    // Reached when there are no keys or none lies after time 0. The delay has no effect here, and
    // completion runs before Play returns.
    if (length <= 0) {
        // Nothing to wait for: one evaluation is the whole run, and a run without end would
        // spin, so it ends too.
        Evaluate(0);
        remaining_ = 1;
        RunEnded();
        return;
    }
    // Applies the start values at once, so they already show while a delay is running.
    Evaluate(0);
    tween_ = TweenTo(0.f, float(length), length)
                 .SetEase(Ease::Linear)
                 .SetDelay(delay)
                 .SetOwner(Ref<Trackable>(&owner_))
                 .OnUpdate([this](const float& t) { Evaluate(t); })
                 .OnComplete([this] { RunEnded(); });
}

void Transition::RunEnded() {
    // With 3 runs the counter goes to 2 and 1, restarting both times, then to 0 and ends. kForever
    // is tested first so that it is never counted down.
    if (remaining_ == kForever || --remaining_ > 0) {
        StartRun(0);
        return;
    }
    playing_ = false;
    // The callback is moved out and the state cleared before the call, so it may call Play again
    // without its new callback being wiped.
    auto done = std::move(onComplete_);
    onComplete_ = nullptr;
    if (done) done();
}

void Transition::Stop(bool setToEnd, bool runCompletion) {
    if (!playing_) return;
    tween_.Kill();
    playing_ = false;
    // Must come before the completion callback, which may otherwise see values from the middle of
    // the run.
    if (setToEnd) Evaluate(Length());
    auto done = std::move(onComplete_);
    onComplete_ = nullptr;
    if (runCompletion && done) done();
}

void Transition::ResolveTargets() {
    targets_.resize(tracks_.size());
    for (size_t i = 0; i < tracks_.size(); ++i)
        targets_[i] = tracks_[i].target.empty() ? nullptr : owner_.GetChild(tracks_[i].target);
}

GObject* Transition::Target(size_t track) {
    const std::string& name = tracks_[track].target;
    if (name.empty()) return &owner_;
    // Found by name once a run; looked up again only when the child left the component.
    if (targets_.size() != tracks_.size()) ResolveTargets();
    GObject* target = targets_[track].Get();
    // A child that was moved to another parent still exists, so a null test alone would go on
    // animating it; the parent is compared as well.
    if (!target || target->Parent() != &owner_) {
        target = owner_.GetChild(name);
        targets_[track] = target;
    }
    return target;
}

void Transition::Evaluate(double t) {
    for (size_t n = 0; n < tracks_.size(); ++n) {
        const TransitionTrack& track = tracks_[n];
        if (track.keys.empty()) continue;
        GObject* target = Target(n);
        if (!target) continue;
        // The value between the two keys around t, eased by the earlier key. Every property
        // has at most two numbers; a fixed buffer keeps a playing transition off the heap.
        std::array<float, 2> value{};
        size_t count = 0;
        const auto take = [&](const Keyframe& key) {
            count = std::min(key.value.size(), value.size());
            std::copy_n(key.value.begin(), count, value.begin());
        };
        // Before the first key and after the last the end values hold; there is no extrapolation.
        // A track with a single key always ends in one of these two branches.
        if (t <= track.keys.front().time) {
            take(track.keys.front());
        } else if (t >= track.keys.back().time) {
            take(track.keys.back());
        } else {
            size_t i = 0;
            // Stops at the last key whose time is not after t. Since t lies before the final key,
            // i + 1 is a valid index afterwards.
            while (i + 1 < track.keys.size() && track.keys[i + 1].time <= t)
                ++i;
            const Keyframe& a = track.keys[i];
            const Keyframe& b = track.keys[i + 1];
            if (track.property == TransitionProperty::Visible) {
                // Visibility does not blend: it keeps the earlier key's value until the next key
                // is reached.
                take(a);
            } else {
                const double span = b.time - a.time;
                // For keys at 1 and 3 seconds with values 10 and 20, t = 2 gives (2 - 1) / 2 =
                // 0.5; with a linear ease the value is 15.
                const float p = span > 0 ? ApplyEase(a.ease, float((t - a.time) / span)) : 1.f;
                count = std::min({a.value.size(), b.value.size(), value.size()});
                for (size_t k = 0; k < count; ++k)
                    value[k] = a.value[k] + (b.value[k] - a.value[k]) * p;
            }
        }
        switch (track.property) {
            case TransitionProperty::XY:
                // A key with too few numbers leaves the property alone instead of setting it to
                // the zeros in the buffer.
                if (count >= 2) target->SetXY(value[0], value[1]);
                break;
            case TransitionProperty::Scale:
                if (count >= 2) target->SetScale(value[0], value[1]);
                break;
            case TransitionProperty::Alpha:
                if (count >= 1) target->SetAlpha(value[0]);
                break;
            case TransitionProperty::Rotation:
                if (count >= 1) target->SetRotation(value[0]);
                break;
            case TransitionProperty::Visible:
                if (count >= 1) target->SetVisible(value[0] > 0.5f);
                break;
        }
    }
}

}  // namespace engine::ui
