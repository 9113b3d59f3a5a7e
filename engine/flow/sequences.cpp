#include "engine/flow/sequences.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

struct Sequence::State {
    struct Step {
        enum class Kind { Wait, Until, Do } kind;
        double seconds = 0;
        Clock clock = Clock::Scaled;
        std::function<bool()> condition;
        std::function<void()> action;
    };
    std::vector<Step> steps;
    size_t current = 0;
    // Every clock at the moment the current step became current: the first step counts from
    // the start of the sequence, even one started between frames or late in one.
    double ready[kClockCount] = {};
    Ref<Trackable> owner;
    bool hasOwner = false;
    bool stopped = false;
};

Sequence& Sequence::Wait(double seconds, Clock clock) {
    state_->steps.push_back({State::Step::Kind::Wait, seconds, clock, {}, {}});
    return *this;
}

Sequence& Sequence::WaitUntil(std::function<bool()> condition) {
    state_->steps.push_back({State::Step::Kind::Until, 0, Clock::Scaled, std::move(condition), {}});
    return *this;
}

Sequence& Sequence::Then(std::function<void()> action) {
    state_->steps.push_back({State::Step::Kind::Do, 0, Clock::Scaled, {}, std::move(action)});
    return *this;
}

void Sequence::Stop() {
    if (state_) state_->stopped = true;
}

bool Sequence::Running() const {
    return state_ && !state_->stopped && state_->current < state_->steps.size();
}

Sequence Sequences::Start(Ref<Trackable> owner) {
    auto state = std::make_shared<Sequence::State>();
    state->hasOwner = owner.IsSet();  // an owner already gone ends it at once
    state->owner = owner;
    MarkReady(*state);
    sequences_.push_back(state);
    return Sequence(state);
}

void Sequences::MarkReady(Sequence::State& s) const {
    for (int c = 0; c < kClockCount; ++c)
        s.ready[c] = Now(time_, Clock(c));
}

// Runs steps until one has to wait; returns false once the sequence is over.
bool Sequences::Advance(Sequence::State& s) {
    using Kind = Sequence::State::Step::Kind;
    while (!s.stopped && s.current < s.steps.size()) {
        if (s.hasOwner && !s.owner) return false;
        auto& step = s.steps[s.current];
        if (step.kind == Kind::Wait) {
            const double since = s.ready[int(step.clock)];
            if (Now(time_, step.clock) + 1e-9 < since + step.seconds) return true;
        } else if (step.kind == Kind::Until) {
            if (!step.condition()) return true;  // tested again next frame
        } else {
            step.action();
        }
        ++s.current;
        MarkReady(s);
    }
    return false;
}

void Sequences::Tick() {
    // Sequences started by a step join the list and run this frame too; none leaves the list
    // before the walk ends, so a plain pointer keeps each alive without a count per frame.
    for (size_t i = 0; i < sequences_.size(); ++i) {
        Sequence::State* s = sequences_[i].get();
        bool running = false;
        try {
            running = Advance(*s);
        } catch (const std::exception& e) {
            Log::Exception(std::string("action sequence: ") + e.what());
        } catch (...) {
            Log::Exception("action sequence: unknown exception");
        }
        if (!running) s->stopped = true;
    }
    std::erase_if(sequences_, [](const auto& s) { return s->stopped; });
}

}  // namespace engine
