#pragma once
// What engine tests start from: a world whose registry knows a few tiny components, a journal
// those components write their lifecycle calls into, a log recorder, and frame stepping at a
// fixed length.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::testing {

class LogRecorder {
  public:
    LogRecorder() {
        id_ = Log::Subscribe([this](const LogMessage& m) {
            std::lock_guard lock(mutex_);  // worker threads may log too
            messages.push_back(m);
        });
    }
    ~LogRecorder() { Log::Unsubscribe(id_); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    bool Contains(LogKind kind, const std::string& text) const { return Count(kind, text) > 0; }
    int Count(LogKind kind, const std::string& text = "") const {
        int n = 0;
        for (const auto& m : messages)
            if (m.kind == kind && m.text.find(text) != std::string::npos) ++n;
        return n;
    }
    std::vector<LogMessage> messages;

  private:
    std::mutex mutex_;
    int id_;
};

// Lifecycle calls in the order they happened, as "label.Hook".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> entries;
    return entries;
}
inline void Note(const std::string& entry) {
    Journal().push_back(entry);
}
// The journal entries since the last call, emptying it.
inline std::vector<std::string> TakeJournal() {
    std::vector<std::string> out;
    out.swap(Journal());
    return out;
}

// Records every hook but FixedUpdate; its fields cover each kind a template can set.
class Probe : public Component {
  public:
    Probe() = default;
    explicit Probe(std::string l) : label(std::move(l)) {}

    std::string label = "probe";
    int speed = 3;
    float power = 0.5f;
    bool flag = false;
    Vec3 offset{0.f};
    std::vector<int> steps;

    // Field values and sibling count as Awake saw them.
    std::string labelAtAwake;
    int speedAtAwake = -1;
    size_t componentsAtAwake = 0;

    int starts = 0, updates = 0, fixedUpdates = 0, lateUpdates = 0;
    long startFrame = -1;
    float fixedDeltaSeen = 0;
    std::vector<bool> pauses, focuses;
    bool quit = false;

    // Optional extra behaviour, run after the hook is journalled.
    std::function<void(Probe&)> onStart, onUpdate, onFixedUpdate, onDestroy;

  protected:
    void Awake() override {
        labelAtAwake = label;
        speedAtAwake = speed;
        componentsAtAwake = Owner()->Components().size();
        Note(label + ".Awake");
    }
    void OnEnable() override { Note(label + ".OnEnable"); }
    void Start() override {
        ++starts;
        startFrame = GetWorld().Time().FrameCount();
        Note(label + ".Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        ++updates;
        Note(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        fixedDeltaSeen = GetWorld().Time().DeltaTime();
        // Not journalled: several steps a frame would drown the other hooks; see onFixedUpdate.
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void LateUpdate() override {
        ++lateUpdates;
        Note(label + ".LateUpdate");
    }
    void OnDisable() override { Note(label + ".OnDisable"); }
    void OnDestroy() override {
        Note(label + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationFocus(bool focused) override { focuses.push_back(focused); }
    void OnApplicationQuit() override { quit = true; }
};

// A second registered type, to tell components apart on one object.
class Marker : public Component {
  public:
    std::string note = "none";
};

inline void RegisterTestComponents(ComponentRegistry& registry) {
    registry.Register<Probe>("Probe")
        .Field("label", &Probe::label)
        .Field("speed", &Probe::speed)
        .Field("power", &Probe::power)
        .Field("flag", &Probe::flag)
        .Field("offset", &Probe::offset)
        .Field("steps", &Probe::steps);
    registry.Register<Marker>("Marker").Field("note", &Marker::note);
}

class WorldTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.1;

    WorldTest() {
        RegisterTestComponents(world.Registry());
        Journal().clear();
    }
    ~WorldTest() override { Journal().clear(); }

    void Step(int frames = 1, double dt = kDt) {
        for (int i = 0; i < frames; ++i)
            world.Tick(dt);
    }
    // Frames of length dt until this much real time has passed.
    void RunSeconds(double seconds, double dt = kDt) { Step(int(seconds / dt + 0.5), dt); }

    // Declared first so that it hears what the world logs while it is torn down.
    LogRecorder log;
    World world;
};

}  // namespace engine::testing
