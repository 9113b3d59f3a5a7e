#include "game/screens/ui_main.h"

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_button.h"
#include "engine/ui/ui_stage.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/core/string_helper.h"
#include "game/core/texts.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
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

// One node per level up to the next chest.
constexpr const char* kNodeNames[rules::kChestLevelEvery] = {"n25", "n26", "n27", "n28", "n29"};
constexpr int kLastNode = rules::kChestLevelEvery - 1;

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
    soundBtn = ChildAs<engine::ui::GButton>(ui, "soundBtn");
    vibrateBtn = ChildAs<engine::ui::GButton>(ui, "vibrateBtn");
    langBtn = ChildAs<engine::ui::GButton>(ui, "langBtn");

    if (startBtn) startBtn->OnClick().Add([](engine::ui::EventContext&) { Send(EventID::MatchPre); });
    if (shopBtn)
        shopBtn->OnClick().Add([](engine::ui::EventContext&) {
            UIManager* ui = UIManager::Instance();
            ui->HidePanel<UIMain>();
            ui->OpenPanel<UISkin>("UISkin");
        });
    if (settingBtn)
        settingBtn->OnClick().Add([ui](engine::ui::EventContext&) {
            if (engine::ui::Controller* c1 = ui->GetController("c1"))
                c1->SetSelectedIndex(c1->SelectedIndex() == 0 ? 1 : 0);
        });
    if (musicBtn) musicBtn->OnClick().Add([this](engine::ui::EventContext&) { SwitchMusic(); });
    if (soundBtn) soundBtn->OnClick().Add([this](engine::ui::EventContext&) { SwitchSound(); });
    if (vibrateBtn) vibrateBtn->OnClick().Add([this](engine::ui::EventContext&) { SwitchVibration(); });
    if (langBtn) langBtn->OnClick().Add([this](engine::ui::EventContext&) { SwitchLanguage(); });
    // No vibration row where the phone cannot vibrate: the panel ends after the language.
    if (!SDKManager::Instance().CanVibrate()) {
        if (vibrateBtn) vibrateBtn->SetVisible(false);
        if (auto* area = ui->GetChild("n32") ? ui->GetChild("n32")->As<engine::ui::GComponent>() : nullptr) {
            if (engine::ui::GObject* label = area->GetChild("n5")) label->SetVisible(false);
            if (engine::ui::GObject* rule = area->GetChild("r2")) rule->SetVisible(false);
            area->SetSize(area->Width(), area->Height() - kSettingsRow);
        }
    }

    ApplySettings();
    if (GameMgr* mgr = GameMgr::Instance(); mgr->HasPlayerData()) {
        GoldChange(mgr->GetPlayerData());
        LevelChange(mgr->GetPlayerData().Level());
    }
}

void UIMain::ApplySettings() {
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData()) return;
    const PlayerData& data = mgr->GetPlayerData();
    AudioManager* audio = AudioManager::Instance();
    audio->SetMusicOn(data.MusicOn());
    audio->SetSoundOn(data.SoundOn());
    RefreshTexts();
}

void UIMain::RefreshTexts() {
    if (!UIObject) return;
    GameMgr* mgr = GameMgr::Instance();
    const PlayerData* data = mgr->HasPlayerData() ? &mgr->GetPlayerData() : nullptr;
    const auto show = [&](engine::ui::GButton* button, const char* controller, bool on) {
        if (engine::ui::Controller* c = UIObject->GetController(controller)) c->SetSelectedIndex(on ? 1 : 0);
        if (button) button->SetTitle(Tr(on ? "开" : "关"));
    };
    show(musicBtn, "musicC1", !data || data->MusicOn());
    show(soundBtn, "soundC1", !data || data->SoundOn());
    show(vibrateBtn, "vibrateC1", !data || data->VibrationOn());
    // The language button names the language in use, in that language.
    if (langBtn) langBtn->SetTitle(CurrentTexts().Current() == Language::English ? "English" : "中文");
    if (shownLevel > 0) LevelChange(shownLevel);
}

void UIMain::Saved() {
    RefreshTexts();
    GameMgr::Instance()->SaveData();
}

// Flips one switch of the saved settings; its new value, or none before the progress loads.
std::optional<bool> UIMain::Toggle(bool (PlayerData::*get)() const, void (PlayerData::*set)(bool)) {
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData()) return std::nullopt;
    PlayerData& data = mgr->GetPlayerData();
    (data.*set)(!(data.*get)());
    return (data.*get)();
}

void UIMain::SwitchMusic() {
    if (const auto on = Toggle(&PlayerData::MusicOn, &PlayerData::SetMusicOn)) {
        AudioManager::Instance()->SetMusicOn(*on);
        Saved();
    }
}

void UIMain::SwitchSound() {
    if (const auto on = Toggle(&PlayerData::SoundOn, &PlayerData::SetSoundOn)) {
        AudioManager::Instance()->SetSoundOn(*on);
        Saved();
    }
}

void UIMain::SwitchVibration() {
    if (const auto on = Toggle(&PlayerData::VibrationOn, &PlayerData::SetVibrationOn)) {
        if (*on) SDKManager::Instance().Vibrate(kVibrateMilliseconds);
        Saved();
    }
}

void UIMain::SwitchLanguage() {
    GameMgr* mgr = GameMgr::Instance();
    Texts& texts = CurrentTexts();
    const Language next = texts.Current() == Language::English ? Language::Chinese : Language::English;
    texts.Set(next);
    if (mgr->HasPlayerData()) mgr->GetPlayerData().SetLanguage(std::string(LanguageCode(next)));
    UIManager::Instance()->ApplyLanguage();
    Saved();
}

void UIMain::Show() {
    UIPanel::Show();
    AudioManager::Instance()->PlayMusic(Consts::AS_HomeMusic);
    SDKManager::Instance().ShowBanner();
    if (!startBtn) return;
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
    shownLevel = level;
    const int r = level % rules::kChestLevelEvery;
    // The node of level r is index r - 1, the chest's (r = 0) the last.
    const int current = r == 0 ? kLastNode : r - 1;
    for (int i = 0; i <= kLastNode; ++i) {
        engine::ui::GObject* node = levelNode->GetChild(kNodeNames[i]);
        auto* component = node ? node->As<engine::ui::GComponent>() : nullptr;
        engine::ui::Controller* look = component ? component->GetController("c1") : nullptr;
        if (!look) {
            engine::Log::Error(std::string("UIMain: level node ") + kNodeNames[i] + " has no controller c1");
            continue;
        }
        const int state = i < current ? kPassed : i == current ? kCurrent : i == kLastNode ? kGoal : kAhead;
        look->SetSelectedIndex(state);
        if (state == kCurrent)
            if (engine::ui::GObject* text = component->GetChild("n5"))
                text->SetText(CurrentTexts().Format("关卡{0}", std::to_string(level)));
    }
}

}  // namespace game
