/*
 * Prepares an engine world for the game: PrepareWorld registers the component types, defines the
 * layers, gives the font families their shared CJK face and hands over the command table. The
 * table has to be in the world's CommandRegistry before CmdMgr::Init runs, since Init builds its
 * commands from it and logs an error when it is empty.
 */
#include "game/boot/registration.h"

#include "engine/core/component_registry.h"
#include "engine/render/fonts.h"
#include "game/boot/game_main.h"
#include "game/boot/identity.h"
#include "game/core/cmd_mgr.h"
#include "game/core/core_registration.h"
#include "game/diagnostics/diagnostics_registration.h"
#include "game/elements/elements_registration.h"
#include "game/flow/commands/commands.h"
#include "game/presentation/presentation_registration.h"
#include "game/runner/runner_registration.h"
#include "game/screens/screens_registration.h"
#include "game/services/services_registration.h"
#include "game/track/track_registration.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
    RegisterCoreComponents(registry);
    RegisterRunnerComponents(registry);
    RegisterTrackComponents(registry);
    RegisterElementComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterScreenComponents(registry);
    RegisterServiceComponents(registry);
    RegisterDiagnosticsComponents(registry);
    registry.Register<Init>("Init").Field("pictures", &Init::pictures);
    registry.Register<GameMain>("GameMain");
}

void PrepareWorld(engine::World& world) {
    RegisterGameComponents(world.Registry());
    DefineGameLayers(world.Layers());
    for (const char* family : kFontFamilies)
        world.Service<engine::Fonts>().DrawWithCjkFont(family);
    // Assignment replaces the whole table, so preparing the same world again does not double its
    // rows.
    world.Service<CommandRegistry>().table = GameCommandTable();
}

}  // namespace game
