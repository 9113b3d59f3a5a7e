#include "game/diagnostics/screen_preview.h"

#include "engine/core/log.h"
#include "game/core/game_mgr.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_skin.h"

namespace game {

void ScreenPreview::Start() {
    // A misspelt mode would otherwise show the plain loading screen as if it were the one asked for.
    if (mode != "loading" && mode != "toast" && mode != "shop") {
        engine::Log::Error("ScreenPreview: unknown mode \"" + mode + "\" (loading, toast or shop)");
        return;
    }
    UIManager* screens = UIManager::Instance();
    screens->SetResolution(1080, 1920);
    if (mode == "shop") {
        // The player's own progress, read and never changed: a preview must not spend a save.
        GameMgr* game = GameMgr::Instance();
        if (!game->HasPlayerData()) game->InitData();
        screens->OpenPanel<UISkin>("UISkin");
        return;
    }
    const int picture = background;
    UILoading::SetBackgroundIndexSource([picture] { return picture; });
    // OpenPanel names a layout the package lacks in the log.
    if (auto* loading = screens->OpenPanel<UILoading>("UILoading")) {
        loading->Show();
        loading->Progress(progress);
    }
    if (mode == "toast") UIManager::ShowTip(tip, 5);
}

}  // namespace game
