#pragma once
// Value tweens of floats and 2D and 3D vectors: easing (quadratic ease-out by default), update
// and completion callbacks, endless back-and-forth repeat, any clock, and a handle to
// stop them. A tween with an owner stops when the owner is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/flow/clock.h"
#include "engine/flow/easing.h"
#include "engine/flow/reused_blocks.h"

namespace engine {

namespace detail {

struct TweenState {
    virtual ~TweenState() = default;
    virtual void Apply(float eased) = 0;
    double duration = 0;
    double delay = 0;
    double created[kClockCount] = {};  // every clock at creation; SetClock may pick any later
    Ease ease = Ease::OutQuad;
    Clock clock = Clock::Scaled;
    bool pingPong = false;
    bool killed = false;
    bool hasOwner = false;
    Ref<Trackable> owner;
    std::function<void()> onComplete;
};

template <class V>
struct TypedTween : TweenState {
    V from, to;
    std::function<void(const V&)> onUpdate;
    V value;
    void Apply(float eased) override {
        value = from + (to - from) * eased;
        if (onUpdate) onUpdate(value);
    }
};

}  // namespace detail

class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenState> state) : state_(std::move(state)) {}
    // Stops the tween where it is; no completion callback.
    void Kill() {
        if (state_) state_->killed = true;
    }
    bool Active() const { return state_ && !state_->killed; }

  private:
    std::shared_ptr<detail::TweenState> state_;
};

template <class V>
class Tween {
  public:
    explicit Tween(std::shared_ptr<detail::TypedTween<V>> t) : t_(std::move(t)) {}
    Tween& SetEase(Ease ease) {
        t_->ease = ease;
        return *this;
    }
    Tween& OnUpdate(std::function<void(const V&)> f) {
        t_->onUpdate = std::move(f);
        return *this;
    }
    Tween& OnComplete(std::function<void()> f) {
        t_->onComplete = std::move(f);
        return *this;
    }
    Tween& SetClock(Clock clock) {
        t_->clock = clock;
        return *this;
    }
    Tween& SetDelay(double seconds) {
        t_->delay = seconds;
        return *this;
    }
    // Back and forth without end; never completes.
    Tween& PingPong() {
        t_->pingPong = true;
        return *this;
    }
    Tween& SetOwner(Ref<Trackable> owner) {
        t_->hasOwner = owner.IsSet();
        t_->owner = owner;
        return *this;
    }
    const V& Value() const { return t_->value; }
    TweenHandle Handle() const { return TweenHandle(t_); }
    operator TweenHandle() const { return Handle(); }

  private:
    std::shared_ptr<detail::TypedTween<V>> t_;
};

class Tweens final : public WorldService {
  public:
    explicit Tweens(World& world)
        : time_(world.Time()),
          hook_(world, FrameStep::Flow, hook_order::kTweens, "tweens", [this] { Tick(); }) {}

    template <class V>
    Tween<V> To(V from, V to, double duration) {
        // Tweens come and go all race long: they reuse freed blocks.
        auto t = std::allocate_shared<detail::TypedTween<V>>(ReusedBlocks<detail::TypedTween<V>>{});
        t->from = from;
        t->to = to;
        t->value = from;
        t->duration = duration;
        for (int c = 0; c < kClockCount; ++c)
            t->created[c] = Now(time_, Clock(c));
        tweens_.push_back(t);
        return Tween<V>(t);
    }
    Tween<float> Float(float from, float to, double duration) { return To(from, to, duration); }
    Tween<Vec2> Vector2(Vec2 from, Vec2 to, double duration) { return To(from, to, duration); }
    Tween<Vec3> Vector3(Vec3 from, Vec3 to, double duration) { return To(from, to, duration); }

    void Tick();
    size_t Count() const { return tweens_.size(); }

  private:
    const GameTime& time_;
    ScopedFrameHook hook_;
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

}  // namespace engine
