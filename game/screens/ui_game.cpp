#include "game/screens/ui_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_progress_bar.h"
#include "engine/ui/g_root.h"
#include "engine/ui/g_text_field.h"
#include "engine/ui/ui_stage.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/core/rules.h"
#include "game/core/string_helper.h"
#include "game/core/texts.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/runner/draw_line.h"
#include "game/screens/game_pause.h"
#include "game/services/sdk_manager.h"
#include "game/track/level_create.h"

namespace game {

namespace {

engine::ui::GRoot* UiRoot() {
    return engine::World::Current().Service<engine::ui::UIStage>().Root();
}

float ScreenHeight() {
    return float(engine::World::Current().Input().ScreenHeight());
}

// Degrees; a (near) zero vector has no direction to turn from.
float UnsignedAngle(engine::Vec3 a, engine::Vec3 b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths < 1e-15f) return 0;
    // Rounding can push the quotient slightly past 1 or -1, where acos gives NaN; the clamp keeps
    // the result within 0 to 180 degrees.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.f, 1.f)));
}

// Null both when the child is missing and when it is of another type; the name is logged and the
// screen goes on without it.
template <class T>
T* ChildAs(engine::ui::GComponent& parent, const char* name) {
    engine::ui::GObject* child = parent.GetChild(name);
    T* typed = child ? child->As<T>() : nullptr;
    if (!typed) {
        std::string message = "UIGame: the layout has no fitting child ";
        message += name;
        engine::Log::Error(message);
    }
    return typed;
}

constexpr double kCountDownSeconds = 3;
constexpr double kMatchingSeconds = 1;
// Counted from the start of the count-down, not from MatchPre: after 1 s of matching the sound
// comes 2 s after MatchPre.
constexpr double kStartSoundAt = 1;
constexpr double kGrowSeconds = 0.5;
constexpr double kGoSeconds = 1;

}  // namespace

void UIGame::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    // The race pauses with the app and on the back key from the first race on.
    GamePause::Instance();
    UIPanel::OnInit(std::move(gComponent));
    if (!UIObject) return;
    engine::ui::GComponent& ui = *UIObject;
    finger = ChildAs<engine::ui::GComponent>(ui, "n19");
    player1Bar = ChildAs<engine::ui::GProgressBar>(ui, "n3");
    player2Bar = ChildAs<engine::ui::GProgressBar>(ui, "n4");
    uiBoard = ChildAs<engine::ui::GObject>(ui, "n8");
    resetBtn = ChildAs<engine::ui::GButton>(ui, "n5");
    goldLabel = ChildAs<engine::ui::GObject>(ui, "n6");
    centerText = ChildAs<engine::ui::GTextField>(ui, "n7");
    curLevelTxt = ChildAs<engine::ui::GTextField>(ui, "n9");
    nexLevelTxt = ChildAs<engine::ui::GTextField>(ui, "n10");
    rivalLabel = ui.GetChildByPath("n0/n5");
    if (uiBoard) uiBoard->SetTouchable(true);
    if (goldLabel) goldLabel->SetVisible(false);
    if (resetBtn) resetBtn->OnClick().Add([](engine::ui::EventContext&) { Send(EventID::ResetScene); });

    if (uiBoard) {
        uiBoard->OnTouchBegin().AddCapture([this](engine::ui::EventContext& c) { DrawLineStart(c); });
        uiBoard->OnTouchMove().AddCapture([this](engine::ui::EventContext& c) { DrawLineUpdate(c); });
        uiBoard->OnTouchEnd().AddCapture([this](engine::ui::EventContext& c) { DrawLineEnd(c); });
    }
    if (!UICamera()) engine::Log::Warning("UIGame: no camera tagged UICamera; strokes stay in screen pixels");
    if (!LineRenderer()) engine::Log::Warning("UIGame: the root object has no line renderer for the stroke");

    if (GameMgr* mgr = GameMgr::Instance(); mgr->HasPlayerData()) GoldChange(mgr->GetPlayerData());
}

void UIGame::Show() {
    UIPanel::Show();
    SDKManager::Instance().ShowBanner();
}

void UIGame::Hide() {
    if (Drawing()) {
        engine::World::Current().Time().SetTimeScale(1.f);
        if (engine::LineRenderer* line = LineRenderer()) line->SetPositionCount(0);
        timer.Cancel();
    }
    UIPanel::Hide();
}

std::vector<int32_t> UIGame::EventList() {
    return {
        int32_t(EventID::DrawLineStart), int32_t(EventID::DrawLineEnd),     int32_t(EventID::DrawLineUpdate),
        int32_t(EventID::GoldChange),    int32_t(EventID::PlayerPosChange), int32_t(EventID::MatchPre),
        int32_t(EventID::MatchStart),    int32_t(EventID::LoadScene),       int32_t(EventID::MatchEnd)};
}

void UIGame::HandleEvent(int32_t key, const engine::EventArgs& args) {
    switch (EventID(key)) {
        case EventID::LoadScene:
            LoadScene();
            break;
        case EventID::GoldChange:
            if (const PlayerData* data = args.Boxed<PlayerData>(0)) GoldChange(*data);
            break;
        case EventID::PlayerPosChange:
            if (engine::SceneObject* player = args.Object(0)) PlayerPosChange(player);
            break;
        case EventID::MatchPre:
            MatchPre();
            break;
        case EventID::MatchStart:
            computerIn_ = false;
            Nudge(false);
            break;
        case EventID::MatchEnd:
            if (engine::SceneObject* runner = args.Object(0); runner && runner->Name() == rules::kComputer) {
                computerIn_ = true;
                progressAt_ = engine::World::Current().Time().AppTime();
                engine::SceneObject* human = GameMgr::Instance()->HumanPlayer();
                bestX_ = human ? human->GetTransform().Position().x : std::numeric_limits<float>::lowest();
            }
            break;
        default:
            break;
    }
}

void UIGame::GoldChange(const PlayerData& playerData) {
    if (goldLabel) goldLabel->SetText(StringHelper::ToUnit(playerData.GoldNumber()));
}

void UIGame::LoadScene() {
    // A count-down of the level before must not open the pad of this one.
    CancelCountDown();
    computerIn_ = false;
    Nudge(false);
    ResetBars();
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData()) return;
    const int32_t level = mgr->GetPlayerData().Level();
    if (curLevelTxt) curLevelTxt->SetText(std::to_string(level));
    if (nexLevelTxt) nexLevelTxt->SetText(std::to_string(level + 1));
}

void UIGame::ResetBars() {
    if (player1Bar) player1Bar->SetValue(0);
    if (player2Bar) player2Bar->SetValue(0);
    // A level raced alone has no rival to follow.
    GameMgr* mgr = GameMgr::Instance();
    const bool alone = mgr->HasPlayerData() && mgr->IsGoldLevel();
    if (player2Bar) player2Bar->SetVisible(!alone);
    if (rivalLabel) rivalLabel->SetVisible(!alone);
}

void UIGame::PlayerPosChange(engine::SceneObject* player) {
    // Only a race on the screen moves the bars: a runner of the level just left, still there
    // until the frame ends, must not leave its place on the next race's bars.
    if (!UIObject || !UIObject->Parent() || !UIObject->Parent()->IsRoot()) return;
    const bool human = player->Name() == rules::kHuman;
    engine::ui::GProgressBar* bar = human                                ? player1Bar
                                    : player->Name() == rules::kComputer ? player2Bar
                                                                         : nullptr;
    if (!bar) return;
    LevelCreate* levels = levels_.Get();
    if (!levels) {
        engine::SceneObject* root = GameRoot();
        levels = root ? root->GetComponent<LevelCreate>() : nullptr;
        levels_ = levels;
    }
    // Each runner has the lane of its name.
    const LevelCreate::LaneSpan* span = levels ? levels->Span(player->Name()) : nullptr;
    if (!span) return;
    const float a = span->start, b = span->end;
    const float x = player->GetTransform().Position().x;
    if (human && computerIn_) WatchProgress(x);
    const double value = x > b ? 100.0 : double((x - a) / (b - a) * 100.f);
    bar->SetValue(value);
}

void UIGame::WatchProgress(float x) {
    // Getting on is five units in the time allowed (a unit a second, where good legs run
    // twelve): the legs' bobbing is not, nor a crawl that would take minutes over one module.
    constexpr float kProgress = 5.f;
    const double now = engine::World::Current().Time().AppTime();
    if (x > bestX_ + kProgress) {
        bestX_ = x;
        progressAt_ = now;
        Nudge(false);
        return;
    }
    if (!nudging_ && now - progressAt_ >= kStuckSeconds) Nudge(true);
}

void UIGame::Nudge(bool on) {
    if (on == nudging_) return;
    nudging_ = on;
    if (finger) {
        finger->SetVisible(on);
        if (engine::ui::Transition* hint = finger->GetTransition("t3")) {
            if (on)
                hint->Play({}, engine::ui::Transition::kForever);
            else
                hint->Stop();
        }
    }
    if (centerText) {
        centerText->SetVisible(on);
        if (on) centerText->SetText(Tr(kNudgeLine));
    }
}

void UIGame::MatchPre() {
    CancelCountDown();
    ResetBars();
    AudioManager::Instance()->PlayMusic(Consts::AS_RaceMusic);
    if (centerText) centerText->SetVisible(true);
    if (uiBoard) uiBoard->SetVisible(false);
    if (finger) finger->SetVisible(false);
    GameMgr* mgr = GameMgr::Instance();
    const bool goldLevel = mgr->HasPlayerData() && mgr->IsGoldLevel();
    auto& timers = engine::World::Current().Service<engine::Timers>();
    if (goldLevel) {
        // The computer runner sits this one out: no one to match, no start to call.
        if (centerText) centerText->SetText("3");
        CountDown([this] {
            if (centerText) centerText->SetVisible(false);
            GrowBoard({});
        });
        return;
    }
    if (centerText) centerText->SetText(Tr("匹配中...."));
    countDownTimers.push_back(timers.After(
        kMatchingSeconds,
        [this, &timers] {
            if (centerText) centerText->SetText("3");
            countDownTimers.push_back(timers.After(
                kStartSoundAt, [] { AudioManager::Instance()->PlaySound(Consts::AS_Start); },
                engine::Clock::Real, Owner()));
            CountDown([this, &timers] {
                GrowBoard([this] {
                    if (!finger) return;
                    finger->SetVisible(true);
                    if (engine::ui::Transition* hint = finger->GetTransition("t3"))
                        hint->Play({}, engine::ui::Transition::kForever);
                });
                if (centerText) centerText->SetText("GO!");
                countDownTimers.push_back(timers.After(
                    kGoSeconds,
                    [this] {
                        if (centerText) centerText->SetVisible(false);
                    },
                    engine::Clock::Real, Owner()));
            });
        },
        engine::Clock::Real, Owner()));
}

void UIGame::CountDown(std::function<void()> done) {
    auto& tweens = engine::World::Current().Service<engine::Tweens>();
    // Linear easing keeps p proportional to time, which gives each digit one full second. The real
    // clock keeps the count independent of the game's time scale, which drawing changes.
    countDownTween = tweens.Float(0.f, 1.f, kCountDownSeconds)
                         .SetEase(engine::Ease::Linear)
                         .SetClock(engine::Clock::Real)
                         .SetOwner(Owner())
                         .OnUpdate([this](const float& p) {
                             // Rounding down makes the steps: p = 0 gives 3, 0.4 (1.2 s) gives 2
                             // and 0.7 (2.1 s) gives 1. Exactly 1 would give 0, but MatchPre's
                             // callbacks then write "GO!" or hide the text.
                             if (centerText) centerText->SetText(std::to_string(3 - int(std::floor(3 * p))));
                         })
                         .OnComplete(std::move(done));
}

// Opens the pad at half size and grows it to full size in half a second. Without a pad, grown is
// not called.
void UIGame::GrowBoard(std::function<void()> grown) {
    if (!uiBoard) return;
    uiBoard->SetVisible(true);
    uiBoard->SetScale(0.5f, 0.5f);
    auto tween = uiBoard->TweenScale(engine::Vec2(1.f), kGrowSeconds);
    if (grown) tween.OnComplete(std::move(grown));
}

void UIGame::CancelCountDown() {
    for (engine::TimerHandle& t : countDownTimers)
        t.Cancel();
    // Handles of timers that have already fired also stay in the list until here.
    countDownTimers.clear();
    countDownTween.Kill();
}

engine::Ref<engine::Trackable> UIGame::Owner() const {
    return engine::Ref<engine::Trackable>(UIObject.get());
}

engine::Camera* UIGame::UICamera() {
    if (!uiCamera) uiCamera = engine::Camera::UI();
    return uiCamera.Get();
}

// Null while there is no root object or it carries no line renderer; the next call tries again.
engine::LineRenderer* UIGame::LineRenderer() {
    if (!lineRenderer)
        if (engine::SceneObject* root = GameRoot()) lineRenderer = root->GetComponent<engine::LineRenderer>();
    return lineRenderer.Get();
}

DrawLine* UIGame::DrawLineSettings() {
    if (!drwaLine)
        if (engine::SceneObject* root = GameRoot()) drwaLine = root->GetComponent<DrawLine>();
    return drwaLine.Get();
}

engine::Vec3 UIGame::GetPos(engine::Vec3 mousPos) const {
    engine::ui::GRoot* root = UiRoot();
    const float height = ScreenHeight();
    const engine::Vec2 l = root->GlobalToLocal({mousPos.x, height - mousPos.y});
    // The pad is placed by its centre.
    const engine::Vec2 c = uiBoard ? UIObject->LocalToRoot(uiBoard->XY()) : l;
    const engine::Vec2 half = uiBoard ? uiBoard->Size() * 0.5f : engine::Vec2(0.f);
    const engine::Vec2 lo = c - half, hi = c + half;
    // The pad's diagnostic line: the touch and the pad's bounds, in the UI root's coordinates.
    // Written into a buffer of its own, as a finger's every move writes one; room for six of
    // the longest floats.
    char line[320];
    std::snprintf(line, sizeof line, "(%.1f, %.1f) (%.1f, %.1f) (%.1f, %.1f)", double(l.x), double(l.y),
                  double(lo.x), double(lo.y), double(hi.x), double(hi.y));
    engine::Log::Info(line);
    const float x = std::min(std::max(l.x, lo.x), hi.x);
    const float y = std::min(std::max(l.y, lo.y), hi.y);
    const engine::Vec2 g = root->LocalToGlobal({x, y});
    return {g.x, height - g.y, 0.f};
}

engine::Vec3 UIGame::StrokePoint() {
    const engine::Vec2 m = engine::World::Current().Input().PointerPosition();
    const engine::Vec3 q = GetPos({m.x, m.y, 0.f});
    engine::Camera* camera = UICamera();
    if (!camera) return q;
    const engine::Vec3 w = camera->ScreenToWorldPoint({q.x, q.y, 0.f});
    // Depth 0 lies in the camera's own plane; the step along its forward axis brings the stroke in
    // front of it.
    return w + camera->Owner()->GetTransform().Forward() * 1.f;
}

void UIGame::DrawLineStart(engine::ui::EventContext& context) {
    // Keeps the moves and the lift coming to the pad after the finger has left it. DrawLineEnd
    // must run, as it sets the time scale back to 1.
    context.CaptureTouch();
    if (finger) finger->SetVisible(false);
    engine::World& world = engine::World::Current();
    world.Time().SetTimeScale(kDrawingTimeScale);
    if (engine::LineRenderer* line = LineRenderer()) {
        // The stroke opens with a single point; the first move adds the second one.
        line->SetPositionCount(1);
        line->SetPosition(0, StrokePoint());
    }
    curPoint = StrokePoint();
    // A second finger restarts the stroke; its sampling must not run twice.
    timer.Cancel();
    // On the real clock the period stays 0.2 s; on game time, slowed to 0.4, the samples would be
    // 0.5 real seconds apart.
    timer = world.Service<engine::Timers>().Every(
        kSamplePeriod, [this] { curPoint = StrokePoint(); }, engine::Clock::Real, Owner());
}

// The last point follows the finger. Appending another one fixes the former last point as a corner
// of the stroke.
void UIGame::DrawLineUpdate(engine::ui::EventContext&) {
    if (finger) finger->SetVisible(false);
    engine::LineRenderer* line = LineRenderer();
    if (!line) return;
    const int n = line->PositionCount();
    // No points means that no stroke is open, as after DrawLineEnd.
    if (n == 0) return;
    const engine::Vec3 p = StrokePoint();
    if (n == 1) {
        line->SetPositionCount(2);
    } else {
        // d1 is the finger's way since the last sample and d2 the stroke's last segment. With
        // limits of 30 degrees and 0.1, a turn of 45 degrees after 0.3 units adds a point, while a
        // turn of 20 degrees or a way of 0.05 only moves the last one.
        const engine::Vec3 d1 = p - curPoint;
        const engine::Vec3 d2 = line->positions[size_t(n - 1)] - line->positions[size_t(n - 2)];
        const DrawLine* settings = DrawLineSettings();
        const float minAngle = settings ? settings->minCheckAngle : 30.f;
        const float minDistance = settings ? settings->minDistance : 0.1f;
        if (UnsignedAngle(d1, d2) > minAngle && glm::distance(curPoint, p) > minDistance)
            line->SetPositionCount(n + 1);
    }
    // The count is read again because it may just have grown: this either fills the new point or
    // moves the old last one.
    line->SetPosition(line->PositionCount() - 1, p);
}

void UIGame::DrawLineEnd(engine::ui::EventContext&) {
    // A finger that came down off the pad (a swipe onto it), or a stroke the screen dropped:
    // no stroke, so no legs, not legs of nothing.
    if (!Drawing()) return;
    engine::World& world = engine::World::Current();
    world.Time().SetTimeScale(1.f);
    engine::LineRenderer* line = LineRenderer();
    engine::Points stroke = line ? line->positions : engine::Points{};
    SendArgs(EventID::SetLegs, std::move(stroke));
    if (line) line->SetPositionCount(0);
    timer.Cancel();
    // New legs get their own five seconds.
    if (nudging_) {
        Nudge(false);
        progressAt_ = world.Time().AppTime();
    }
}

}  // namespace game
