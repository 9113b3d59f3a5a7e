#pragma once
// The command registry: one instance of every command class, registered with the event bus
// at start-up before any other handler, so a command always runs first for its number.
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/world_service.h"
#include "game/core/command.h"

namespace game {

using CommandLists = std::map<int32_t, std::vector<std::shared_ptr<ICommand>>>;

// One row of the table of command classes: the event it answers and how to make it.
struct CommandEntry {
    CommandAttribute attribute;
    std::function<std::shared_ptr<ICommand>()> create;

    template <class T>
    static CommandEntry Of() {
        // A marked class that is not a command cannot be built into the table at all.
        static_assert(std::is_base_of_v<ICommand, T>, "a command class must implement ICommand");
        return {T::kCommand, [] { return std::make_shared<T>(); }};
    }
};

class CmdMgr {
  public:
    // The current world's registry: a new world (a test, a restart) starts an empty one.
    static CommandLists& AllCommands();

    // Registers one instance of every command class of the world's table, in its order.
    static void Init();
    static void RegisterCommand(int32_t eventId, std::shared_ptr<ICommand> command);
};

// Where a world keeps its command objects, for the whole run. The commands live above this
// folder (they drive the screens, the runners and the track), so the game's set-up hands
// their table in (game/boot/registration.cpp).
struct CommandRegistry final : engine::WorldService {
    std::vector<CommandEntry> table;
    CommandLists allCommands;
};

}  // namespace game
