#pragma once
// The reward panel: owns the result windows (kept for the whole run) and shows the player's
// gold while the payout's coins fly to it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/flow/event_args.h"
#include "game/screens/get_skin_window.h"
#include "game/screens/result_windows.h"
#include "game/screens/ui_panel.h"

namespace game {

class PlayerData;

class UIReward : public UIPanel {
  public:
    UIReward() = default;

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    void Show() override;
    void Show(const engine::EventArgs& args) override;
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;

    // The gold label on the screen: pixels, origin at the bottom left, z 0.
    engine::Vec3 GetLabelPos() const;

    BoxWindow* boxWindow() const { return boxWindow_.get(); }
    GetSkinWindow* getSKinWindow() const { return getSKinWindow_.get(); }
    WinWindow* winWindow() const { return winWindow_.get(); }
    UIFailedWindow* failedWindow() const { return failedWindow_.get(); }

    void GoldChange(const PlayerData& playerData);

    engine::ui::GObject* goldLabel = nullptr;  // "n4"

  private:
    std::shared_ptr<BoxWindow> boxWindow_;
    std::shared_ptr<GetSkinWindow> getSKinWindow_;
    std::shared_ptr<WinWindow> winWindow_;
    std::shared_ptr<UIFailedWindow> failedWindow_;
};

}  // namespace game
