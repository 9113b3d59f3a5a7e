#pragma once
// The autoplay bot (`--bot`): plays the level loop on its own through the same screen taps and
// strokes a player makes, so a long headless run exercises the real game. It presses start,
// draws legs on the pad when the race asks for them (and other legs when the runner is stuck
// or sent back by a hazard),
// claims the reward or retries, and logs one line per finished level. Its plan (`--bot-plan`)
// says which legs it draws: empty, the long bar first and other shapes when stuck; a shape's
// key (`short`, `ring`...), that shape only; `best`, the shape the piece table gives as the
// fastest over each stretch of the track, redrawn at every check point.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/input_script.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/flow/event_args.h"
#include "game/screens/ui_locator.h"

namespace game {

class AutoplayBot : public engine::Component {
  public:
    AutoplayBot();
    ~AutoplayBot() override;

    // Real seconds the bot waits on a screen before it acts, as a player glances at it.
    float thinkSeconds;
    // Real seconds without progress along the track before the bot draws other legs.
    float stuckSeconds;
    std::string plan;

    struct LevelResult {
        int32_t level = 0;
        bool won = false;
        double raceSeconds = 0;  // game time from the race start to the settlement
        int32_t goldAfter = 0;   // the player's gold when the next level loads
        int32_t rushGold = 0;    // the rush board bonus of the race (paid twice on a claim)
    };
    const std::vector<LevelResult>& Results() const { return results_; }

    // The screens the bot looks for: won, chest claim, closed chest, failed, home, drawing pad.
    static constexpr size_t kChoiceCount = 6;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    struct Stroke {
        std::vector<engine::Vec2> points;  // screen pixels, origin top left
        double start = 0, duration = 0;
        bool down = false;
    };

    void OnEvent(int32_t id, const engine::EventArgs& args);
    // Where an element is, when it can be touched now.
    std::optional<engine::ScreenRect> Touchable(UiElementWatch& watch) const;
    void Tap(const engine::ScreenRect& rect);
    void Draw(const engine::ScreenRect& pad);
    void DrawShape(const engine::ScreenRect& pad, size_t shape);
    // The best plan's stretches, from the track as built and the piece table.
    void PlanStretches();
    void PlayPlan(const engine::ScreenRect& pad, double now);
    engine::SceneObject* Runner();
    void AdvanceStroke(double now);
    bool RunnerStuck(double now);
    engine::Vec2 ToEngine(engine::Vec2 topLeft) const;

    std::optional<Stroke> stroke_;
    double calmSince_ = -1;      // real time the current screen state was first seen
    std::string_view lastSeen_;  // one of the choices' names, or empty
    std::array<UiElementWatch, kChoiceCount> watches_;
    int strokeVariant_ = 0;
    bool legsDrawn_ = false;
    bool redraw_ = false;  // sent back to a check point: other legs next
    double progressAt_ = 0;
    float bestX_ = -1e30f;
    std::optional<double> raceStart_;
    engine::Ref<engine::SceneObject> runner_;  // Player1 in this race
    std::vector<LevelResult> results_;
    std::optional<LevelResult> pending_;

    struct Stretch {
        float fromX = 0;             // where the runner enters it
        std::vector<size_t> byTime;  // the shapes, fastest first
    };
    std::vector<Stretch> stretches_;
    size_t stretchDrawn_ = SIZE_MAX;  // the stretch whose legs are on
    size_t choice_ = 0;               // how far down its list the bot is
};

}  // namespace game
