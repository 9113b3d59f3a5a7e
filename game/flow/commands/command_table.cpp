/*
 * Builds the command table on the first call and hands out that one instance by reference for the
 * rest of the run; a new command class must be added here, at its place in the registration order.
 */
#include "game/flow/commands/commands.h"

namespace game {

const std::vector<CommandEntry>& GameCommandTable() {
    static const std::vector<CommandEntry> table = {
        CommandEntry::Of<InitGameCmd>(),       CommandEntry::Of<StartMoveCmd>(),
        CommandEntry::Of<LoadSceneCmd>(),      CommandEntry::Of<PlayerGetGoldCmd>(),
        CommandEntry::Of<SetLegsCmd>(),        CommandEntry::Of<PlayerPosChangeCmd>(),
        CommandEntry::Of<BackToCheckPosCmd>(), CommandEntry::Of<MatchPreCmd>(),
        CommandEntry::Of<MatchStartCmd>(),     CommandEntry::Of<MatchEndCmd>(),
        CommandEntry::Of<ResetSceneCmd>(),     CommandEntry::Of<StartSettleCmd>(),
        CommandEntry::Of<GameSettleCmd>(),
    };
    return table;
}

}  // namespace game
