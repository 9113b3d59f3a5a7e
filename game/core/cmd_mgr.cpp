#include "game/core/cmd_mgr.h"

#include <functional>
#include <type_traits>

#include "game/core/commands/commands.h"
#include "game/core/events.h"

namespace game {

namespace {

struct CommandEntry {
    CommandAttribute attribute;
    std::function<std::shared_ptr<ICommand>()> create;
};

template <class T>
CommandEntry Entry() {
    // A marked class that is not a command cannot be built into the table at all.
    static_assert(std::is_base_of_v<ICommand, T>, "a command class must implement ICommand");
    return {T::kCommand, [] { return std::make_shared<T>(); }};
}

const std::vector<CommandEntry>& CommandTable() {
    static const std::vector<CommandEntry> table = {
        Entry<InitGameCmd>(),       Entry<StartMoveCmd>(),  Entry<LoadSceneCmd>(),
        Entry<PlayerGetGoldCmd>(),  Entry<SetLegsCmd>(),    Entry<PlayerPosChangeCmd>(),
        Entry<BackToCheckPosCmd>(), Entry<MatchPreCmd>(),   Entry<MatchStartCmd>(),
        Entry<MatchEndCmd>(),       Entry<ResetSceneCmd>(), Entry<StartSettleCmd>(),
        Entry<GameSettleCmd>(),
    };
    return table;
}

}  // namespace

CommandLists& CmdMgr::AllCommands() {
    return engine::World::Current().Service<CommandRegistry>().allCommands;
}

void CmdMgr::Init() {
    for (const auto& entry : CommandTable())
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
