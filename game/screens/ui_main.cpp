/*
 * Runs the home screen: OnInit binds the layout's children, attaches the button handlers and fills
 * in the gold and the level path from the player data, if there is any. Later GoldChange and
 * LoadScene events reach the same two methods through HandleEvent. The start button only sends
 * MatchPre and leaves the rest to whoever listens, while the shop button swaps this panel for
 * UISkin.
 */
#include "game/screens/ui_main.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "engine/ui/ui_stage.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/string_helper.h"
#include "game/presentation/audio_manager.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_skin.h"
#include "game/services/sdk_manager.h"

namespace game {

namespace {

template <class T>
T* ChildAs(engine::ui::GComponent* parent, const char* name) {
    engine::ui::GObject* child = parent ? parent->GetChild(name) : nullptr;
    T* typed = child ? child->As<T>() : nullptr;
    if (!typed) {
        std::string message = "UIMain: the layout has no fitting child ";
        message += name;
        engine::Log::Error(message);
    }
    return typed;
}

// Children of levelNode in path order, which LevelChange relies on; the "n29" here is not the
// start button, which is looked up in the panel's own component.
constexpr const char* kNodeNames[5] = {"n25", "n26", "n27", "n28", "n29"};

// The looks of a level node: the current level, one behind it, the last of the five while it
// lies ahead, one ahead.
constexpr int kCurrent = 0, kPassed = 1, kGoal = 2, kAhead = 3;

}  // namespace

void UIMain::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
    if (!UIObject) return;
    engine::ui::GComponent* ui = UIObject.get();
    startBtn = ChildAs<engine::ui::GButton>(ui, "n29");
    shopBtn = ChildAs<engine::ui::GButton>(ui, "n30");
    levelNode = ChildAs<engine::ui::GComponent>(ui, "n24");
    settingBtn = ChildAs<engine::ui::GButton>(ui, "n31");
    musicBtn = ChildAs<engine::ui::GButton>(ui, "n33");
    goldLabel = ChildAs<engine::ui::GObject>(ui, "n22");

    if (startBtn) startBtn->OnClick().Add([](engine::ui::EventContext&) { Send(EventID::MatchPre); });
    if (shopBtn)
        shopBtn->OnClick().Add([](engine::ui::EventContext&) {
            UIManager* ui = UIManager::Instance();
            ui->HidePanel<UIMain>();
            ui->OpenPanel<UISkin>("UISkin");
        });
    if (settingBtn)
        settingBtn->OnClick().Add([ui](engine::ui::EventContext&) {
            // Each click flips the controller between pages 0 and 1.
            if (engine::ui::Controller* c1 = ui->GetController("c1"))
                c1->SetSelectedIndex(c1->SelectedIndex() == 0 ? 1 : 0);
        });
    if (musicBtn)
        musicBtn->OnClick().Add([ui](engine::ui::EventContext&) {
            engine::ui::Controller* music = ui->GetController("musicC1");
            // Page 0 stands for music off. A click on page 1 therefore selects page 0 and sets the
            // volume to 0, and the next one restores page 1 and volume 1.
            const bool on = music && music->SelectedIndex() != 0;
            if (music) music->SetSelectedIndex(on ? 0 : 1);
            AudioManager::Instance()->Volume = on ? 0.f : 1.f;
        });

    if (GameMgr* mgr = GameMgr::Instance(); mgr->HasPlayerData()) {
        GoldChange(mgr->GetPlayerData());
        LevelChange(mgr->GetPlayerData().Level());
    }
}

void UIMain::Show() {
    UIPanel::Show();
    SDKManager::Instance().ShowBanner();
    if (!startBtn) return;
    // The pulse starts from full size and swings to 1.2 and back; the pivot in the middle lets the
    // button grow evenly to all sides.
    startBtn->SetScale(1.f, 1.f);
    startBtn->SetPivot(0.5f, 0.5f);
    pulse = startBtn->TweenScale(engine::Vec2(kPulseScale), kPulseSeconds).PingPong();
}

std::vector<int32_t> UIMain::EventList() {
    return {int32_t(EventID::EnterMap), int32_t(EventID::GoldChange), int32_t(EventID::LoadScene)};
}

void UIMain::HandleEvent(int32_t key, const engine::EventArgs& args) {
    switch (EventID(key)) {
        case EventID::LoadScene:
            if (startBtn && UIObject) UIObject->AddChild(startBtn);
            if (GameMgr* mgr = GameMgr::Instance(); mgr->HasPlayerData())
                LevelChange(mgr->GetPlayerData().Level());
            break;
        case EventID::GoldChange:
            // Without player data as the first argument the label keeps its text.
            if (const PlayerData* data = args.Boxed<PlayerData>(0)) GoldChange(*data);
            break;
        default:
            break;
    }
}

void UIMain::GoldChange(const PlayerData& playerData) {
    if (goldLabel) goldLabel->SetText(StringHelper::ToUnit(playerData.GoldNumber()));
    engine::World::Current().Service<engine::ui::UIStage>().Config().RegisterFont(UIManager::kDefaultFont,
                                                                                  "黑体");
}

void UIMain::LevelChange(int32_t level) {
    if (!levelNode) return;
    // The path shows levels in blocks of five. Level 7 gives r = 2 and index 1: n25 is passed, n26
    // current, n27 and n28 ahead and n29 the goal. Level 10 gives r = 0 and index 4, so four nodes
    // are passed and n29 is current.
    const int r = level % 5;
    // The node of level r is index r - 1, the fifth (r = 0) the last.
    const int current = r == 0 ? 4 : r - 1;
    for (int i = 0; i < 5; ++i) {
        engine::ui::GObject* node = levelNode->GetChild(kNodeNames[i]);
        auto* component = node ? node->As<engine::ui::GComponent>() : nullptr;
        engine::ui::Controller* look = component ? component->GetController("c1") : nullptr;
        if (!look) {
            engine::Log::Error(std::string("UIMain: level node ") + kNodeNames[i] + " has no controller c1");
            // One unfit node is logged and skipped; the others still get their look.
            continue;
        }
        // The test for the current node comes before the one for the last, so on the fifth level
        // of a block the last node shows as current and not as the goal.
        const int state = i < current ? kPassed : i == current ? kCurrent : i == 4 ? kGoal : kAhead;
        look->SetSelectedIndex(state);
        // Only the current node gets a new text, with the full level number and not its place
        // among the five.
        if (state == kCurrent)
            if (engine::ui::GObject* text = component->GetChild("n5"))
                text->SetText("关卡" + std::to_string(level));
    }
}

}  // namespace game
