#pragma once
// The turn of something that is only looked at: a decoration spinning about one of its own
// axes, with no collider below it and nothing but the pictures reading its pose. Its component
// hands over each frame's turn (Turn) and the engine decides when to make it. While the world's
// renderer draws nothing (a headless run) the turns are only counted, in runs of equal turns;
// they are made later, one by one on a copy, bit for bit as Transform::Rotate would have made
// them frame by frame: before any frame that draws (the render system catches them all up),
// at a new turn once the back end draws, when the kept runs are full, and at CatchUp. While
// the back end draws, turns are made as they come. Without a renderer the world may be looked
// at in other ways (a test, a tool): turns are made at once. Nothing else may turn the same
// transform meanwhile: it would be turned under the kept turns, not before them.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class RenderSystem;
class Transform;

class LookOnlyTurn {
  public:
    // Turns about the turned transform's own `axis`.
    explicit LookOnlyTurn(const Vec3& axis = Vec3(0, 1, 0)) : axis_(axis) {}
    LookOnlyTurn(const LookOnlyTurn&) = delete;
    LookOnlyTurn& operator=(const LookOnlyTurn&) = delete;
    // The kept turns go with it: so does what they turn.
    ~LookOnlyTurn();

    // This frame's turn of `transform` by `degrees`.
    void Turn(Transform& transform, float degrees) {
        // Kept, and the same turn as the last: one more of it. A frame that draws catches up
        // first, so whether the back end draws now need not be asked.
        if (waitingIn_ && &transform == turned_ &&
            std::bit_cast<uint32_t>(degrees) == std::bit_cast<uint32_t>(degrees_)) {
            ++runs_[runCount_ - 1].count;
            return;
        }
        TurnAnew(transform, degrees);
    }
    // Makes every kept turn now.
    void CatchUp();
    // How many turns are kept, not made yet.
    uint64_t Kept() const;

  private:
    friend class RenderSystem;
    struct Run {
        Quat step{1, 0, 0, 0};
        uint64_t count = 0;
    };
    // Enough for a race's changes of time scale (a slow motion eases through dozens of rates),
    // so that a headless race keeps its turns through them.
    static constexpr size_t kMaxRuns = 64;

    void TurnAnew(Transform& transform, float degrees);

    Vec3 axis_;
    RenderSystem* renderer_ = nullptr;
    Transform* turned_ = nullptr;
    std::array<Run, kMaxRuns> runs_{};
    size_t runCount_ = 0;
    // The latest turn, made into a rotation once for as long as it stays the same.
    bool stepMade_ = false;
    float degrees_ = 0;
    Quat step_{1, 0, 0, 0};
    // Where it is in the render system's list of kept turns, while it is there.
    RenderSystem* waitingIn_ = nullptr;
    size_t slot_ = 0;
};

}  // namespace engine
