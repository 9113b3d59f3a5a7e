#pragma once
// The home screen between races: the gold, the path of the current five levels, the pulsing
// start button, the shop and the settings with the music switch.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/flow/event_args.h"
#include "engine/flow/tweens.h"
#include "game/screens/ui_panel.h"

namespace engine::ui {
class GButton;
}

namespace game {

class PlayerData;

class UIMain : public UIPanel {
  public:
    static constexpr float kPulseScale = 1.2f;
    static constexpr double kPulseSeconds = 0.5;
    // The height of one row of the settings panel, in design pixels.
    static constexpr float kSettingsRow = 150;
    // The buzz that says "vibration is on".
    static constexpr int kVibrateMilliseconds = 40;

    UIMain() = default;

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    using UIPanel::Show;
    void Show() override;
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;

    void GoldChange(const PlayerData& playerData);
    void LevelChange(int32_t level);

    // The settings: each switch is saved with the progress at once.
    void SwitchMusic();
    void SwitchSound();
    void SwitchVibration();
    // Chinese <-> English; every screen speaks it from the next frame.
    void SwitchLanguage();
    // The texts this screen writes itself, again in the language in use.
    void RefreshTexts();

    engine::ui::GButton* startBtn = nullptr;      // "n29" of the root
    engine::ui::GButton* shopBtn = nullptr;       // "n30"
    engine::ui::GComponent* levelNode = nullptr;  // "n24": the nodes "n25".."n29"
    engine::ui::GButton* settingBtn = nullptr;    // "n31"
    engine::ui::GButton* musicBtn = nullptr;      // "n33"
    engine::ui::GObject* goldLabel = nullptr;     // "n22"
    engine::ui::GButton* soundBtn = nullptr;      // "soundBtn": effects on and off
    engine::ui::GButton* vibrateBtn = nullptr;    // "vibrateBtn": only where the phone can vibrate
    engine::ui::GButton* langBtn = nullptr;       // "langBtn"

  private:
    // The saved settings onto the switches, the sound and the texts.
    void ApplySettings();
    void Saved();
    static std::optional<bool> Toggle(bool (PlayerData::*get)() const, void (PlayerData::*set)(bool));

    engine::TweenHandle pulse;
    int32_t shownLevel = 0;
};

}  // namespace game
