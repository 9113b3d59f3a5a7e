#include "game/diagnostics/screen_preview.h"

#include "game/screens/ui_loading.h"
#include "game/screens/ui_manager.h"

namespace game {

void ScreenPreview::Start() {
    UIManager* screens = UIManager::Instance();
    screens->SetResolution(1080, 1920);
    const int picture = background;
    UILoading::SetBackgroundIndexSource([picture] { return picture; });
    if (auto* loading = screens->OpenPanel<UILoading>("UILoading")) {
        loading->Show();
        loading->Progress(progress);
    }
    if (mode == "toast") UIManager::ShowTip(tip, 5);
}

}  // namespace game
