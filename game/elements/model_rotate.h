#pragma once
// A model that spins about its own up axis. It is only looked at: where nothing is ever drawn
// (a headless run) its turns wait, and are made all at once, one by one as they would have
// been, as soon as something may draw it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class RenderSystem;
}

namespace game {

class ModelRotate : public engine::Component {
  public:
    float RotSpeed = 120;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Catch();
    engine::RenderSystem* renderer_ = nullptr;
    // Turns not made yet, as nothing could see them, in runs of frames of one length: each run's
    // turn and the angle it was made for. A change of time scale starts a run of its own, so
    // that a headless race keeps its turns waiting through its few changes.
    struct Run {
        float degrees = 0;
        engine::Quat step{1, 0, 0, 0};
        uint64_t count = 0;
    };
    // Enough for a race's changes of time scale (a slow motion eases through dozens of rates).
    static constexpr size_t kMaxRuns = 64;
    std::array<Run, kMaxRuns> runs_{};
    size_t runCount_ = 0;
    // The latest frame's turn (its count unused), kept when its frames are caught up.
    bool stepMade_ = false;
    Run last_;
};

}  // namespace game
