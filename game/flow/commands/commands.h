#pragma once
// The thirteen command classes, one per event number that drives the game, and their table in
// registration order.
#include <vector>

#include "game/core/cmd_mgr.h"
#include "game/core/command.h"

namespace game {

#define LEGRACE_COMMAND(Name, Event)                                     \
    class Name : public ICommand {                                       \
      public:                                                            \
        static constexpr CommandAttribute kCommand{EventID::Event};      \
        void Excute(int32_t id, const engine::EventArgs& args) override; \
    }

LEGRACE_COMMAND(InitGameCmd, InitGame);
LEGRACE_COMMAND(StartMoveCmd, StartMove);
LEGRACE_COMMAND(LoadSceneCmd, LoadScene);
LEGRACE_COMMAND(PlayerGetGoldCmd, PlayerGetGold);
LEGRACE_COMMAND(SetLegsCmd, SetLegs);
LEGRACE_COMMAND(PlayerPosChangeCmd, PlayerPosChange);
LEGRACE_COMMAND(BackToCheckPosCmd, BackToCheckPoint);
LEGRACE_COMMAND(MatchPreCmd, MatchPre);
LEGRACE_COMMAND(MatchStartCmd, MatchStart);
LEGRACE_COMMAND(MatchEndCmd, MatchEnd);
LEGRACE_COMMAND(ResetSceneCmd, ResetScene);
LEGRACE_COMMAND(StartSettleCmd, StartSettle);
LEGRACE_COMMAND(GameSettleCmd, GameSettle);

#undef LEGRACE_COMMAND

// Every command class, in the order CmdMgr registers them.
const std::vector<CommandEntry>& GameCommandTable();

}  // namespace game
