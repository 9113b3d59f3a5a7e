#pragma once
// Behaviour attached to a scene object. The world calls the protected hooks at fixed moments
// of the frame; a hook that throws is logged and the frame goes on.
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
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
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
};

}  // namespace engine
