#pragma once
// Everything a running game has: its scenes and objects, time, input, random numbers, resources,
// and its services (world_service.h). One world is current at a time (the game's, or a test's).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_time.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world_service.h"

namespace engine {

class ComponentRegistry;
class DataFolder;
class Layers;
class Resources;
struct Template;

// Progress of an asynchronous scene load; completes in a later frame than the request.
struct SceneLoad {
    std::string sceneName;
    float progress = 0;
    bool done = false;
    bool failed = false;
    std::vector<std::function<void()>> onComplete;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    GameTime& Time() { return time_; }
    engine::Input& Input() { return input_; }
    engine::Random& Random() { return random_; }
    engine::Resources& Resources() { return *resources_; }
    ComponentRegistry& Registry() { return *registry_; }
    DataFolder& Data() { return *data_; }
    engine::Layers& Layers() { return *layers_; }

    // Objects. New roots go to the active scene.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Instantiates a template by resource name; nullptr (and an error in the log) when missing.
    SceneObject* Instantiate(std::string_view templateName, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& tmpl, SceneObject* parent = nullptr);
    // Builds one node of a template (a child of its root, say) as a new object.
    SceneObject* InstantiateNode(const std::shared_ptr<const Template>& tmpl, const nlohmann::json& node,
                                 SceneObject* parent = nullptr);
    // A new copy of a live object, rebuilt from the template node it came from, at its world
    // pose, with its name, activation, tag and layer; children and components come from the
    // node, not from changes made since. An object not built from a template copies as empty.
    SceneObject* Clone(const SceneObject& original, SceneObject* parent = nullptr);
    // Takes effect at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(SceneObject* object);

    // "/Root/Child" from a root; a path without the leading '/' may start at any object.
    // Only active objects are found, except along an explicit root path.
    SceneObject* Find(std::string_view path) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> RootObjects() const;
    template <class T>
    T* FindComponent() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && c->IsActiveAndEnabled()) return t;
        return nullptr;
    }

    // Scenes.
    Scene& ActiveScene() { return *activeScene_; }
    Scene& PersistentScene() { return *persistent_; }
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
    // Replaces the active scene at once (start-up and tests).
    bool LoadScene(std::string_view name);

    // Services: the one of each type this world has, created on first use (from a constructor
    // taking the world, or a default one) or installed at start. They outlive every object and
    // go in the reverse order of their creation.
    template <class T>
    T& Service() {
        static_assert(std::is_base_of_v<WorldService, T>, "a service derives from WorldService");
        if (T* existing = FindService<T>()) return *existing;
        if constexpr (std::is_constructible_v<T, World&>)
            return InstallService(std::make_unique<T>(*this));
        else
            return InstallService(std::make_unique<T>());
    }
    // nullptr when the world has none (yet, or any more while it is torn down).
    template <class T>
    T* FindService() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // A service made by the caller (a renderer with its back end, say); replaces nothing: a
    // second one of a type is refused with an error and the first kept.
    template <class T>
    T& InstallService(std::unique_ptr<T> service) {
        T& raw = *service;
        if (!AdoptService(typeid(T), std::move(service))) return *FindService<T>();
        return raw;
    }

    // The frame: time, physics, start, update, flow, late update, render, destruction, loads.
    void Tick(double realDelta);
    // A service's work at one step of every frame; `name` is for the log when it throws.
    int AddFrameHook(FrameStep step, int order, std::string name, std::function<void()> hook);
    void RemoveFrameHook(int id);
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();
    // Asks the app around the world to end the run as a quit (the game's own "quit" button):
    // the app broadcasts the quit before its next frame.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    // A fault the program cannot go on from (its main scene, or the runner it plays with,
    // cannot be built): logged as an error, and the app ends the run with a failing status
    // instead of waiting for good on a screen that will never change.
    void Fail(std::string_view reason);
    bool Failed() const { return failed_; }

    // Grows whenever a live object is given a new parent: while it holds, every chain of
    // ancestors is as it was.
    uint64_t ParentChanges() const { return parentChanges_; }
    // Grows whenever a component joins an object or leaves it: while it holds, every object
    // has the components it had.
    uint64_t ComponentChanges() const { return componentChanges_; }

    // Lifecycle plumbing used by SceneObject.
    void OnParentChanged() { ++parentChanges_; }
    void OnComponentAdded(Component* component);
    void OnActiveChanged(SceneObject* object);
    void RefreshLive(Component* component);
    // Runs a hook, turning an escaping exception into a log message.
    void Invoke(Component* component, void (Component::*hook)());
    template <class F>
    void Guard(std::string_view where, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportException(where, e.what());
        } catch (...) {
            ReportException(where, "unknown exception");
        }
    }

  private:
    friend class Instantiator;

    static void ReportException(std::string_view where, std::string_view what);
    void WakeTree(SceneObject* object);
    void RunPendingStarts();
    // The per-frame hooks, each with the list of started components that may have work in it.
    enum class PerFrame : uint8_t { FixedUpdate, Update, LateUpdate };
    static constexpr int kPerFrameCount = 3;
    static uint8_t IdleBit(PerFrame which);
    void ForEachLiveStarted(PerFrame which);
    void ListStarted(Component* component);
    void Unlist(Component* component);
    void TidyHookList(PerFrame which);
    void FlushDestroyed();
    void DestroyNow(SceneObject* object);
    void DestroyNow(Component* component);
    void DisableTree(SceneObject* object);
    void NotifyDestroyTree(SceneObject* object);
    void DropHandlers(Component* component);
    void UnregisterTree(SceneObject* object);
    void CompactComponents();
    void ProcessSceneLoads();
    void SwapScene(const std::string& name, const Template& tmpl);
    bool AdoptService(std::type_index type, std::unique_ptr<WorldService> service);
    void TearDownServices();
    void RunFixedSteps();

    struct FrameHook {
        int id = 0;
        int order = 0;
        std::string name;
        std::function<void()> run;
        bool removed = false;  // kept until the hooks stop running: it may be the one running
    };
    void RunHooks(FrameStep step);
    void InsertHook(FrameStep step, FrameHook hook);
    void CompactHooks();

    World* previous_;
    GameTime time_;
    engine::Input input_;
    engine::Random random_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<ComponentRegistry> registry_;
    std::unique_ptr<DataFolder> data_;
    std::unique_ptr<engine::Layers> layers_;

    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistent_;
    std::vector<Component*> components_;
    bool componentsDirty_ = false;
    // In the order of components_, so that a hook's calls keep the order of registration.
    // Entries are nulled, never erased, while a list is walked; gaps close before the next walk.
    struct HookList {
        std::vector<Component*> entries;
        bool gaps = false;
        bool unsorted = false;
    };
    HookList hookLists_[kPerFrameCount];
    int walkingHooks_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    // The list the last RunPendingStarts drained, kept for its storage: components come alive
    // in race frames too (a part of new legs shown again).
    std::vector<Ref<Component>> drainedStarts_;
    std::vector<Ref<SceneObject>> doomedObjects_;
    std::vector<Ref<Component>> doomedComponents_;
    std::vector<Ref<SceneObject>> drainedObjects_;  // kept for their storage (FlushDestroyed)
    std::vector<Ref<Component>> drainedComponents_;
    std::vector<std::shared_ptr<SceneLoad>> sceneLoads_;
    std::unordered_map<std::type_index, WorldService*> services_;
    std::vector<std::unique_ptr<WorldService>> serviceOrder_;
    std::vector<FrameHook> hooks_[kFrameStepCount];
    std::vector<std::pair<FrameStep, FrameHook>> hooksAdded_;
    int runningHooks_ = 0;
    bool hooksDirty_ = false;
    int nextHookId_ = 1;
    double physicsAccumulator_ = 0;
    int lifecycleSuspended_ = 0;
    bool failed_ = false;
    bool tearingDown_ = false;
    uint64_t parentChanges_ = 0;
    uint64_t componentChanges_ = 0;
    bool quitRequested_ = false;
};

// A frame hook that goes when its holder does.
class ScopedFrameHook {
  public:
    ScopedFrameHook() = default;
    ScopedFrameHook(World& world, FrameStep step, int order, std::string name, std::function<void()> hook)
        : world_(&world), id_(world.AddFrameHook(step, order, std::move(name), std::move(hook))) {}
    ~ScopedFrameHook() { Reset(); }
    ScopedFrameHook(ScopedFrameHook&& other) noexcept : world_(other.world_), id_(other.id_) {
        other.world_ = nullptr;
    }
    ScopedFrameHook& operator=(ScopedFrameHook&& other) noexcept {
        if (this != &other) {
            Reset();
            world_ = other.world_;
            id_ = other.id_;
            other.world_ = nullptr;
        }
        return *this;
    }
    void Reset() {
        if (world_) world_->RemoveFrameHook(id_);
        world_ = nullptr;
    }

  private:
    World* world_ = nullptr;
    int id_ = 0;
};

}  // namespace engine
