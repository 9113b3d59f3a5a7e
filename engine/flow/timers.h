#pragma once
// One-shot and repeating timers on any clock. A timer with an owner stops when the
// owner is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/flow/clock.h"

namespace engine {

class TimerHandle {
  public:
    TimerHandle() = default;
    void Cancel();
    bool Active() const;

  private:
    friend class Timers;
    struct State;
    explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class Timers final : public WorldService {
  public:
    explicit Timers(World& world)
        : time_(world.Time()),
          hook_(world, FrameStep::Flow, hook_order::kTimers, "timers", [this] { Tick(); }) {}

    TimerHandle After(double delay, std::function<void()> callback, Clock clock = Clock::Scaled,
                      Ref<Trackable> owner = nullptr);
    // First fires one interval from now. With interval 1, a timer due at 5 but reached at 7.5
    // fires once and is next due at 8.5.
    TimerHandle Every(double interval, std::function<void()> callback, Clock clock = Clock::Scaled,
                      Ref<Trackable> owner = nullptr);
    void Tick();
    size_t Count() const { return timers_.size(); }

  private:
    TimerHandle Add(double delay, double interval, std::function<void()> callback, Clock clock,
                    Ref<Trackable> owner);
    const GameTime& time_;
    ScopedFrameHook hook_;
    std::vector<std::shared_ptr<TimerHandle::State>> timers_;
};

}  // namespace engine
