#pragma once
// The loading screen: a background picture matching the coming race's background, and a bar
// that the level load fills.
#include <cstdint>
#include <vector>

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

    // The index of the race background, as BgCtrl last announced it (BgChange); 0, the scene's
    // first picture, until it does. Show picks it up; a change while shown waits for the next.
    int32_t BackgroundIndex() const { return backgroundIndex_; }
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;

  private:
    int32_t backgroundIndex_ = 0;
};

}  // namespace game
