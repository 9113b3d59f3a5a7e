#pragma once
// The skin shop: every skin of the catalogue in a list, the turning model of the selected one,
// wearing an owned skin, the gold roll that unlocks a random new one, and gold for an advert.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/flow/event_args.h"
#include "engine/flow/timers.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_graph.h"
#include "engine/ui/g_label.h"
#include "engine/ui/g_list.h"
#include "engine/ui/g_text_field.h"
#include "engine/ui/go_wrapper.h"
#include "engine/ui/ui_event.h"
#include "game/screens/ui_panel.h"

namespace game {

class PlayerData;

class UISkin : public UIPanel {
  public:
    static constexpr int kItemCount = 18;
    static constexpr double kRollStep = 0.5;  // a new skin is shown this often while rolling
    static constexpr double kRollTime = 3;    // the last one shown is awarded then
    static constexpr double kRollCooldown = 0.5;

    UISkin() = default;
    ~UISkin() override;

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    using UIPanel::Show;
    void Show(const engine::EventArgs& args) override;
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;

    void GoldChange(const PlayerData* playerData);
    void RenderList(int index, engine::ui::GObject* obj);
    void ClickItem(engine::ui::EventContext& eventContext);
    void SelectItem(engine::ui::GObject* item);
    void CurSkinChange();
    void ClickBuyBtn();
    void ClickAdsBtn();

    engine::ui::GList* skinList = nullptr;
    engine::ui::GButton* homeBtn = nullptr;
    engine::ui::GButton* goldLockBtn = nullptr;
    engine::ui::GButton* adsLockBtn = nullptr;
    engine::ui::GObject* goldLabel = nullptr;
    engine::ui::GTextField* priceText = nullptr;
    engine::ui::GTextField* getGoldText = nullptr;
    engine::ui::GGraph* modelGraph = nullptr;
    std::shared_ptr<engine::ui::GoWrapper> goWrapper;
    engine::ui::GObject* curItem = nullptr;
    bool isInSelect = false;

  private:
    engine::ui::GObject* Item(int index) const;
    void SetController(engine::ui::GObject* item, const char* name, int page) const;

    engine::TimerHandle rollTimer;
    engine::TimerHandle awardTimer;
    engine::TimerHandle cooldownTimer;
};

}  // namespace game
