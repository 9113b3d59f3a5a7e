#include "game/core/cmd_mgr.h"

#include "engine/core/log.h"
#include "game/core/events.h"

namespace game {

CommandLists& CmdMgr::AllCommands() {
    return engine::World::Current().Service<CommandRegistry>().allCommands;
}

void CmdMgr::Init() {
    const auto& table = engine::World::Current().Service<CommandRegistry>().table;
    // A world set up without the game's table would run without a single phase change.
    if (table.empty()) engine::Log::Error("CmdMgr: no command table; the game's events go unanswered");
    for (const auto& entry : table)
        RegisterCommand(int32_t(entry.attribute.Type), entry.create());
}

void CmdMgr::RegisterCommand(int32_t eventId, std::shared_ptr<ICommand> command) {
    engine::HandlerKey key{command.get(), typeid(ICommand), {}};
    AllCommands()[eventId].push_back(command);
    // The handler shares ownership, so it stays valid even if the registry is cleared.
    Bus().Register(eventId, key,
                   [command](int32_t id, const engine::EventArgs& args) { command->Excute(id, args); });
}

}  // namespace game
