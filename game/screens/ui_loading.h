#pragma once
// The loading screen: a background picture matching the coming race's background, and a bar
// that the level load fills.
#include <cstdint>
#include <functional>

#include "engine/flow/tweens.h"
#include "engine/ui/g_loader.h"
#include "engine/ui/g_progress_bar.h"
#include "game/screens/ui_panel.h"

namespace game {

class UILoading : public UIPanel {
  public:
    engine::ui::GProgressBar* gProgressBar = nullptr;  // "n5", 0 to 100
    engine::ui::GLoader* bg = nullptr;                 // "n7"

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    using UIPanel::Show;
    void Show() override;

    // Tweens the bar from where it is to value over `time` seconds.
    engine::TweenHandle Progress(double value, double time);
    void Progress(double value);

    // Where the index of the shown race background comes from (BgCtrl of "/GameRoot/Bg");
    // index 0 until one is set.
    static void SetBackgroundIndexSource(std::function<int32_t()> source);
    static int32_t BackgroundIndex();
};

}  // namespace game
