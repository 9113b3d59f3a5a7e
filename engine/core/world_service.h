#pragma once
// What a world owns besides its objects: one service of each type (the bus, timers, physics,
// rendering, sound, the UI stage, the game's managers), and the steps of the frame that the
// services hook into. Keeping both on the world, rather than in statics, means a new world
// (a test's, say) always starts clean.
#include <cstdint>

namespace engine {

class Component;

class WorldService {
  public:
    virtual ~WorldService() = default;
    // A component is going away for good: forget anything that points at it.
    virtual void OnComponentDestroyed(Component& /*component*/) {}
};

// Where a service's per-frame work runs; the whole order is World::Tick.
enum class FrameStep : uint8_t {
    Physics,  // each fixed step, after the components' FixedUpdate
    Input,    // after Start, before the components' Update (UI touches)
    Flow,     // after Update (timers, action sequences, tweens)
    Render,   // after LateUpdate
};
inline constexpr int kFrameStepCount = 4;

// Hooks within one step run in increasing order, then in the order they were added.
namespace hook_order {
inline constexpr int kTimers = 0;
inline constexpr int kSequences = 10;
inline constexpr int kTweens = 20;
}  // namespace hook_order

}  // namespace engine
