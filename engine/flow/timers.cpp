#include "engine/flow/timers.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/flow/reused_blocks.h"

namespace engine {

struct TimerHandle::State {
    double due;
    double interval;  // 0 for a one-shot timer
    std::function<void()> callback;
    Clock clock;
    Ref<Trackable> owner;
    bool hasOwner;
    bool cancelled = false;
};

void TimerHandle::Cancel() {
    if (state_) state_->cancelled = true;
}

bool TimerHandle::Active() const {
    return state_ && !state_->cancelled;
}

TimerHandle Timers::After(double delay, std::function<void()> callback, Clock clock, Ref<Trackable> owner) {
    return Add(delay, 0, std::move(callback), clock, owner);
}

TimerHandle Timers::Every(double interval, std::function<void()> callback, Clock clock,
                          Ref<Trackable> owner) {
    // A non-positive interval would fire without end in one frame.
    return Add(interval, std::max(interval, 1e-4), std::move(callback), clock, owner);
}

TimerHandle Timers::Add(double delay, double interval, std::function<void()> callback, Clock clock,
                        Ref<Trackable> owner) {
    const bool hasOwner = owner.IsSet();  // an owner already gone cancels it at once
    // Timers come and go all race long: their states reuse freed blocks.
    auto state = std::allocate_shared<TimerHandle::State>(
        ReusedBlocks<TimerHandle::State>{},
        TimerHandle::State{Now(time_, clock) + delay, interval, std::move(callback), clock, owner, hasOwner});
    timers_.push_back(state);
    return TimerHandle(state);
}

void Timers::Tick() {
    // Timers created by a callback are in the list too; they are checked against their own due time.
    // None leaves the list before the walk ends, so a plain pointer keeps each alive.
    for (size_t i = 0; i < timers_.size(); ++i) {
        TimerHandle::State* t = timers_[i].get();
        if (t->cancelled) continue;
        if (t->hasOwner && !t->owner) {
            t->cancelled = true;
            continue;
        }
        const double now = Now(time_, t->clock);
        if (now + 1e-9 < t->due) continue;
        if (t->interval <= 0) t->cancelled = true;
        try {
            t->callback();
        } catch (const std::exception& e) {
            Log::Exception(std::string("timer: ") + e.what());
        } catch (...) {
            Log::Exception("timer: unknown exception");
        }
        if (t->interval > 0 && !t->cancelled) {
            t->due += t->interval;
            if (t->due + 1e-9 < now) t->due = now + t->interval;  // a long stall fires once, not a burst
        }
    }
    std::erase_if(timers_, [](const auto& t) { return t->cancelled; });
}

}  // namespace engine
