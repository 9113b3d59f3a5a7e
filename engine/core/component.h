#pragma once
// Behaviour attached to a scene object. The world calls the protected hooks at fixed moments
// of the frame; a hook that throws is logged and the frame goes on.
#include <cstdint>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class SceneObject;
class Transform;
class World;

class Component : public Trackable {
  public:
    Component() = default;
    ~Component() override;

    SceneObject* Owner() const { return owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in its hierarchy, and awake: the state in which hooks run.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsDestroyPending() const { return destroyPending_; }

    // The registered type name (set by the registry or by AddComponent), for logs and traces.
    const std::string& TypeName() const { return typeName_; }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Most components do nothing per frame: the first run of one of these empty defaults tells
    // the world to call that hook no more. An override therefore never calls the base one.
    virtual void Update() { idleHooks_ |= kIdleUpdate; }
    virtual void FixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void LateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // The app is closing (window closed, host asked to quit, interrupted): last chance to save.
    virtual void OnApplicationQuit() {}

  private:
    friend class World;
    friend class SceneObject;

    SceneObject* owner_ = nullptr;
    std::string typeName_;
    size_t worldIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyPending_ = false;
    static constexpr uint8_t kIdleUpdate = 1, kIdleFixedUpdate = 2, kIdleLateUpdate = 4;
    uint8_t idleHooks_ = 0;
    // Where it sits in the world's list of each per-frame hook (FixedUpdate, Update, LateUpdate),
    // or kNotListed: only started components whose hook does work are listed.
    static constexpr uint32_t kNotListed = ~0u;
    uint32_t hookSlots_[3] = {kNotListed, kNotListed, kNotListed};
};

}  // namespace engine
