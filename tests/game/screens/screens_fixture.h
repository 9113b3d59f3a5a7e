#pragma once
// The screens' tests: the game's real assets and the real UI package, with the UI set to the
// design resolution on a screen of the test's choosing.
#include "engine/ui/ui.h"
#include "engine/ui/ui_stage.h"
#include "game/screens/ui_manager.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {

class ScreensTest : public GameFixture {
  protected:
    UIManager* Manager(int screenWidth = 1080, int screenHeight = 1920) {
        world_.Input().SetScreenSize(screenWidth, screenHeight);
        UIManager* manager = UIManager::Instance();
        manager->SetResolution(1080, 1920);
        return manager;
    }
    engine::ui::GRoot* Root() { return engine::World::Current().Service<engine::ui::UIStage>().Root(); }
    bool OnRoot(const engine::ui::GObject* o) { return o && o->Parent() == Root(); }
};

}  // namespace game::testing
