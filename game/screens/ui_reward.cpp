#include "game/screens/ui_reward.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_stage.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/string_helper.h"

namespace game {

void UIReward::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
    boxWindow_ = std::make_shared<BoxWindow>();
    winWindow_ = std::make_shared<WinWindow>();
    failedWindow_ = std::make_shared<UIFailedWindow>();
    getSKinWindow_ = std::make_shared<GetSkinWindow>();
    if (UIObject) goldLabel = UIObject->GetChild("n4");
    if (!goldLabel) engine::Log::Error("UIReward: the layout has no gold label n4");
}

void UIReward::Show() {
    UIPanel::Show();
    if (goldLabel) goldLabel->SetVisible(true);
    if (GameMgr* mgr = GameMgr::Instance(); mgr->HasPlayerData()) GoldChange(mgr->GetPlayerData());
}

void UIReward::Show(const engine::EventArgs& args) {
    UIPanel::Show(args);
    const int32_t which = args.Int(0).value_or(0);
    // The new-skin window is about a skin, not gold: a second gold pill there would only cover
    // the shop's home button behind it.
    if (goldLabel) goldLabel->SetVisible(which != 2);
    switch (which) {
        case 1:
            boxWindow_->Show();
            break;
        case 2:
            getSKinWindow_->ShowSkin(args.Text(1).value_or(""));
            break;
        case 3:
            winWindow_->Show();
            break;
        case 4:
            failedWindow_->Show();
            break;
        default:
            break;
    }
    if (GameMgr* mgr = GameMgr::Instance(); mgr->HasPlayerData()) GoldChange(mgr->GetPlayerData());
}

std::vector<int32_t> UIReward::EventList() {
    return {int32_t(EventID::MatchEnd), int32_t(EventID::BoxOpen), int32_t(EventID::GoldChange),
            int32_t(EventID::NewSkinPopup)};
}

void UIReward::HandleEvent(int32_t key, const engine::EventArgs& args) {
    if (EventID(key) == EventID::NewSkinPopup) {
        // The game state announces a gained skin through this panel, which it cannot name.
        Show(engine::MakeArgs(int32_t(2), args.Text(0).value_or("")));
        return;
    }
    if (EventID(key) != EventID::GoldChange) return;
    if (const PlayerData* data = args.Boxed<PlayerData>(0)) GoldChange(*data);
}

void UIReward::GoldChange(const PlayerData& playerData) {
    if (goldLabel) goldLabel->SetText(StringHelper::ToUnit(playerData.GoldNumber()));
}

engine::Vec3 UIReward::GetLabelPos() const {
    if (!goldLabel || !UIObject) return {0.0f, 0.0f, 0.0f};
    engine::ui::GRoot* root = engine::World::Current().Service<engine::ui::UIStage>().Root();
    // XY is relative to the panel's component, so it goes to root coordinates first and then to
    // screen pixels.
    const engine::Vec2 r = UIObject->LocalToRoot(goldLabel->XY());
    const engine::Vec2 g = root->LocalToGlobal(r);
    // Flips y from a top origin to a bottom one: with a screen 1920 high, a y of 100 becomes 1820.
    return {g.x, float(engine::World::Current().Input().ScreenHeight()) - g.y, 0.0f};
}

}  // namespace game
