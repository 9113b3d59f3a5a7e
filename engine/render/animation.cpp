#include "engine/render/animation.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/field_value.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

bool ReadKeys(const nlohmann::json& j, std::vector<Keyframe>& out) {
    if (!j.is_array()) return false;
    std::vector<Keyframe> keys;
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 4) return false;
        for (const auto& n : k)
            if (!IsFieldNumber(n)) return false;
        keys.push_back({k[0].get<float>(), {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    out = std::move(keys);
    return true;
}

}  // namespace

float AnimationClip::Length() const {
    float length = 0;
    // The last key of a sorted track is its latest. A clip without keys has length 0.
    for (const auto* keys : {&position, &rotation, &scale})
        if (!keys->empty()) length = std::max(length, keys->back().time);
    return length;
}

Vec3 AnimationClip::Sample(const std::vector<Keyframe>& keys, float time) {
    if (keys.empty()) return Vec3(0.f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The checks above leave a time strictly between the first and last key, so next exists and
    // has a key before it. With keys 0 at time 0 and 10 at time 2, time 0.5 gives f = 0.25 and the
    // value 2.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float f = span > 0 ? (time - prev->time) / span : 1.f;
    return glm::mix(prev->value, next->value, f);
}

bool ReadField(const nlohmann::json& j, AnimationClip& out) {
    if (!j.is_object()) return false;
    // Filled on the side, so a failed read leaves out untouched. Absent fields keep their
    // defaults.
    AnimationClip clip;
    if (auto v = j.find("name"); v != j.end()) {
        if (!v->is_string()) return false;
        clip.name = v->get<std::string>();
    }
    if (auto v = j.find("loop"); v != j.end()) {
        if (!v->is_boolean()) return false;
        clip.loop = v->get<bool>();
    }
    for (auto [key, keys] : {std::pair{"position", &clip.position}, std::pair{"rotation", &clip.rotation},
                             std::pair{"scale", &clip.scale}}) {
        if (auto v = j.find(key); v != j.end() && !ReadKeys(*v, *keys)) return false;
    }
    out = std::move(clip);
    return true;
}

const AnimationClip* Animation::FindClip(const std::string& name) const {
    // An empty name means the default clip, or the first in the list when no default is set. The
    // recursion goes one level deep, since clip is not empty there.
    if (name.empty()) {
        if (!clip.empty()) return FindClip(clip);
        return clips.empty() ? nullptr : &clips.front();
    }
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    const AnimationClip* found = FindClip(name);
    if (!found) {
        Log::Warning("no animation clip \"" + name + "\" on " +
                     (Owner() ? Owner()->Name() : std::string("?")));
        return false;
    }
    playing_ = true;
    playingIndex_ = size_t(found - clips.data());
    playingName_ = found->name;
    time_ = 0;
    // Applied at once, so the object does not keep its old pose until the next Update.
    Sample(*found, 0);
    return true;
}

const AnimationClip* Animation::Current() {
    // The index is a shortcut that holds only while the name still matches; after a reorder the
    // search below finds the clip again.
    if (playingIndex_ < clips.size() && clips[playingIndex_].name == playingName_)
        return &clips[playingIndex_];
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == playingName_) {
            playingIndex_ = i;
            return &clips[i];
        }
    }
    return nullptr;
}

// The object keeps the pose it was last given.
void Animation::Stop() {
    playing_ = false;
    playingName_.clear();
}

void Animation::OnEnable() {
    if (playAutomatically && !clips.empty()) Play();
}

void Animation::Sample(const AnimationClip& c, float time) {
    // A target path animates a descendant: a moving body can idle without moving itself.
    SceneObject* animated = Animated();
    if (!animated) return;
    Transform& t = animated->GetTransform();
    // A track without keys leaves its part of the transform alone, so a clip that only rotates
    // does not reset the position.
    if (!c.position.empty()) t.SetLocalPosition(AnimationClip::Sample(c.position, time));
    if (!c.rotation.empty()) t.SetLocalEulerAngles(AnimationClip::Sample(c.rotation, time));
    if (!c.scale.empty()) t.SetLocalScale(AnimationClip::Sample(c.scale, time));
}

SceneObject* Animation::Animated() {
    if (target.empty()) return Owner();
    // Found once per path, not every frame; found again when the path changes or the found
    // object is destroyed or moved out from under this one.
    SceneObject* found = animated_.Get();
    // A failed search leaves animated_ null, so it is repeated at the next sample and a target
    // created later is picked up.
    if (!found || animatedPath_ != target || !IsUnder(found, Owner())) {
        found = Owner()->Find(target);
        animated_ = found;
        animatedPath_ = target;
    }
    return found;
}

// An object counts as being under itself.
bool Animation::IsUnder(const SceneObject* object, const SceneObject* root) {
    for (const SceneObject* o = object; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

void Animation::Update() {
    if (!playing_) return;
    const AnimationClip* current = Current();
    // The playing clip was removed or renamed.
    if (!current) {
        Stop();
        return;
    }
    const GameTime& clock = GetWorld().Time();
    time_ += (unscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime()) * speed;
    const float length = current->Length();
    if (current->loop) {
        // fmod keeps the sign of the time, hence the correction below for a negative speed: with
        // length 2, a time of 5 becomes 1, and -0.5 becomes 1.5. Length 0 is skipped because fmod
        // by zero gives NaN.
        if (length > 0) time_ = std::fmod(time_, length);
        if (time_ < 0) time_ += length;
        Sample(*current, time_);
        return;
    }
    if (time_ >= length) {
        // A frame rarely lands exactly on the end, so the time is set back to it and the final
        // pose is exact.
        time_ = length;
        Sample(*current, length);
        playing_ = false;
        return;
    }
    Sample(*current, time_);
}

}  // namespace engine
