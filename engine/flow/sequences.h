#pragma once
// Action sequences: steps that wait for a time or a condition, then act. A condition is tested
// once per frame; a sequence ends with its owner.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/flow/clock.h"

namespace engine {

class Sequence {
  public:
    Sequence() = default;
    Sequence& Wait(double seconds, Clock clock = Clock::Scaled);
    Sequence& WaitUntil(std::function<bool()> condition);
    Sequence& Then(std::function<void()> action);
    void Stop();
    bool Running() const;

  private:
    friend class Sequences;
    struct State;
    explicit Sequence(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class Sequences final : public WorldService {
  public:
    explicit Sequences(World& world)
        : time_(world.Time()),
          hook_(world, FrameStep::Flow, hook_order::kSequences, "sequences", [this] { Tick(); }) {}
    // A new sequence belonging to owner (none: it runs until it ends or is stopped).
    Sequence Start(Ref<Trackable> owner = nullptr);
    void Tick();
    size_t Count() const { return sequences_.size(); }

  private:
    bool Advance(Sequence::State& s);
    void MarkReady(Sequence::State& s) const;
    const GameTime& time_;
    ScopedFrameHook hook_;
    std::vector<std::shared_ptr<Sequence::State>> sequences_;
};

}  // namespace engine
