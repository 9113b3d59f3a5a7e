#pragma once
// The command registry: one instance of every command class, registered with the event bus
// at start-up before any other handler, so a command always runs first for its number.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/world_service.h"
#include "game/core/command.h"

namespace game {

using CommandLists = std::map<int32_t, std::vector<std::shared_ptr<ICommand>>>;

class CmdMgr {
  public:
    // The current world's registry: a new world (a test, a restart) starts an empty one.
    static CommandLists& AllCommands();

    // Registers every command class of the game, from an explicit table, in its order.
    static void Init();
    static void RegisterCommand(int32_t eventId, std::shared_ptr<ICommand> command);
};

// Where a world keeps its command objects, for the whole run.
struct CommandRegistry final : engine::WorldService {
    CommandLists allCommands;
};

}  // namespace game
