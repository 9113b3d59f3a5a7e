#pragma once
// The race screen: both runners' progress, the level numbers, the matching message and the
// count-down, the reset button, and the drawing pad on which the player draws the legs.
//
// The pad: while a finger is down the game runs at 0.4 of its speed and the stroke is shown
// as a polyline one unit in front of the UI camera; the finger's path gets a new corner only
// where it turns by more than DrawLine's angle after moving more than its distance since the
// last sample (every 0.2 s of real time). Lifting the finger sends the stroke as SetLegs.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/flow/event_args.h"
#include "engine/flow/timers.h"
#include "engine/flow/tweens.h"
#include "engine/ui/ui_event.h"
#include "game/screens/ui_panel.h"

namespace engine {
class Camera;
class LineRenderer;
class SceneObject;
namespace ui {
class GButton;
class GProgressBar;
class GTextField;
}  // namespace ui
}  // namespace engine

namespace game {

class DrawLine;
class LevelCreate;
class PlayerData;

class UIGame : public UIPanel {
  public:
    static constexpr float kDrawingTimeScale = 0.4f;
    static constexpr double kSamplePeriod = 0.2;  // real seconds

    UIGame() = default;

    void OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) override;
    using UIPanel::Show;
    void Show() override;
    // Hidden (the human's finish, a reset), the screen drops a stroke in progress: the game runs
    // at full speed again and the finger's lift later sets no legs.
    void Hide() override;
    std::vector<int32_t> EventList() override;
    void HandleEvent(int32_t key, const engine::EventArgs& args) override;

    void GoldChange(const PlayerData& playerData);
    void LoadScene();
    void PlayerPosChange(engine::SceneObject* player);
    void MatchPre();

    // A race that cannot be won says so: once the computer runner is in, a human runner that
    // gets no further for this long (real seconds) is nudged to redraw, the pad's hint pulsing
    // and the centre line asking for longer legs, until it gets on or gets new legs.
    static constexpr double kStuckSeconds = 5;
    static constexpr const char* kNudgeLine = "腿太短啦，画长一点！";
    bool Nudging() const { return nudging_; }

    // The pad's touch handlers; they read the engine's pointer, not the event.
    void DrawLineStart(engine::ui::EventContext& context);
    void DrawLineUpdate(engine::ui::EventContext& context);
    void DrawLineEnd(engine::ui::EventContext& context);
    // Whether a stroke is being drawn: from a touch-begin on the pad to its end.
    bool Drawing() const { return timer.Active(); }
    // A screen position (pixels, origin bottom left) clamped to the pad's rectangle; z 0.
    engine::Vec3 GetPos(engine::Vec3 mousPos) const;

    engine::ui::GComponent* finger = nullptr;        // "n19", transition "t3"
    engine::ui::GProgressBar* player1Bar = nullptr;  // "n3"
    engine::ui::GProgressBar* player2Bar = nullptr;  // "n4"
    engine::ui::GObject* uiBoard = nullptr;          // "n8", the pad
    engine::ui::GButton* resetBtn = nullptr;         // "n5"
    engine::ui::GObject* goldLabel = nullptr;        // "n6"
    engine::ui::GTextField* centerText = nullptr;    // "n7"
    engine::ui::GTextField* curLevelTxt = nullptr;   // "n9"
    engine::ui::GTextField* nexLevelTxt = nullptr;   // "n10"
    engine::ui::GObject* rivalLabel = nullptr;       // "n0/n5", beside the rival's bar

    // Found again whenever the scene that holds them has been loaded anew.
    engine::Camera* UICamera();
    engine::LineRenderer* LineRenderer();
    DrawLine* DrawLineSettings();

    engine::Vec3 curPoint{0.f};
    engine::TimerHandle timer;

  private:
    // Both bars at 0, the rival's shown only when there is a rival.
    void ResetBars();
    engine::Vec3 StrokePoint();
    void CancelCountDown();
    // "3", "2", "1" over three real seconds, then done.
    void CountDown(std::function<void()> done);
    void GrowBoard(std::function<void()> grown);
    engine::Ref<engine::Trackable> Owner() const;

    void WatchProgress(float x);
    void Nudge(bool on);

    // The stuck watch: on from the computer runner's finish until the next race.
    bool computerIn_ = false;
    bool nudging_ = false;
    float bestX_ = 0;
    double progressAt_ = 0;

    engine::Ref<engine::Camera> uiCamera;
    // The level builder on the game's root, found once rather than by name every frame.
    engine::Ref<LevelCreate> levels_;
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<DrawLine> drwaLine;
    std::vector<engine::TimerHandle> countDownTimers;
    engine::TweenHandle countDownTween;
};

}  // namespace game
