#pragma once
// A command object answers one event number; it keeps no state between events.
#include <cstdint>

#include "engine/flow/event_args.h"
#include "game/core/event_id.h"

namespace game {

class ICommand {
  public:
    virtual ~ICommand() = default;
    virtual void Excute(int32_t id, const engine::EventArgs& args) = 0;
};

// Marks a command class with the event it answers: `static constexpr CommandAttribute kCommand{...}`.
struct CommandAttribute {
    EventID Type;
};

}  // namespace game
