#pragma once
// When the player first sees things: the program's own start clock, and moments the game names
// ("home": the home screen has just opened) whose first presented frame the trace records, as it
// records the first presented frame of every scene. Start-up time is judged on these lines.
#include <string>
#include <vector>

#include "engine/core/world_service.h"

namespace engine {

// Seconds since the program started: since the engine's statics were set up, which is just after
// the dynamic loader has mapped the libraries, before main.
double SecondsSinceProgramStart();

// A world service: what the frame being built shows for the first time.
class FirstFrameMarks final : public WorldService {
  public:
    void Mark(std::string what) { pending_.push_back(std::move(what)); }
    bool Empty() const { return pending_.empty(); }
    // Hands the marks over to `out` (cleared first), keeping both vectors' capacity.
    void TakeInto(std::vector<std::string>& out) {
        out.clear();
        out.swap(pending_);
    }

  private:
    std::vector<std::string> pending_;
};

}  // namespace engine
