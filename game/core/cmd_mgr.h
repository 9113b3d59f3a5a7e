#pragma once
// The command registry: one instance of every command class, registered with the event bus
// at start-up before any other handler, so a command always runs first for its number.
#include <map>
#include <memory>
#include <vector>

#include "game/core/command.h"

namespace game {

class CmdMgr {
  public:
    static std::map<int32_t, std::vector<std::shared_ptr<ICommand>>> allCommands;

    // Registers every command class of the game, from an explicit table, in its order.
    static void Init();
    static void RegisterCommand(int32_t eventId, std::shared_ptr<ICommand> command);
};

}  // namespace game
