#include "game/diagnostics/autoplay_bot.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/flow/event_bus.h"
#include "engine/ui/g_object.h"
#include "game/core/event_id.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/core/rules.h"
#include "game/diagnostics/piece_legs.h"
#include "game/diagnostics/stroke_shapes.h"
#include "game/screens/ui_locator.h"
#include "game/track/level_create.h"

namespace game {

namespace {

// Strokes as fractions of the pad (0 0 top left): a long bar first, as most players draw, then
// shapes with more reach for steps and gaps when the bar gets stuck.
using PadStroke = std::vector<engine::Vec2>;
const std::array<PadStroke, 3> kStrokes = {{
    {{0.05f, 0.5f}, {0.95f, 0.5f}},
    {{0.15f, 0.85f}, {0.85f, 0.15f}},
    {{0.1f, 0.3f}, {0.5f, 0.85f}, {0.9f, 0.3f}},
}};
constexpr double kStrokeSeconds = 0.5;
// A named shape is drawn at a player's pace, each stretch longer than the pad's sampling
// period, so that its corners stay.
constexpr double kShapeStretchSeconds = 0.3;
// A check point's trigger lies this far into its piece.
constexpr float kCheckPointInto = 7.5f;

// What the bot looks for, in order (watches_ follows it).
struct Choice {
    const char* state;
    const char* path;
    bool quick;
};
// The order is the priority: UIBox/n27 comes before UIBox/n33, so the claim is tapped as soon as
// it can be touched, even if the chest still can be too.
constexpr std::array<Choice, AutoplayBot::kChoiceCount> kChoices = {{
    {"win", "UIWin/n1", false},
    {"chest claim", "UIBox/n27", false},
    {"chest", "UIBox/n33", true},
    {"fail", "UIFailed/n2", false},
    {"home", "UIMain/n29", false},
    {"pad", "UIGame/n8", false},
}};
constexpr float kQuickThinkSeconds = 0.08f;

// Update pairs watches and choices by index, so an entry added to kChoices needs its watch at the
// same position here.
std::array<UiElementWatch, AutoplayBot::kChoiceCount> MakeWatches() {
    return {UiElementWatch(kChoices[0].path), UiElementWatch(kChoices[1].path),
            UiElementWatch(kChoices[2].path), UiElementWatch(kChoices[3].path),
            UiElementWatch(kChoices[4].path), UiElementWatch(kChoices[5].path)};
}

constexpr EventID kWatched[] = {EventID::LoadScene, EventID::MatchStart, EventID::PlayerWin,
                                EventID::StartSettle, EventID::BackToCheckPoint};

}  // namespace

AutoplayBot::AutoplayBot() : thinkSeconds(0.6f), stuckSeconds(2.5f), watches_(MakeWatches()) {}

AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::Awake() {
    for (EventID id : kWatched)
        Subscribe(id, this, &AutoplayBot::OnEvent);
    engine::Log::Info("bot: playing");
}

void AutoplayBot::OnDestroy() {
    // The subscriptions carry this pointer, so they must go before the component does. The bus may
    // not be there, hence the check.
    if (auto* bus = GetWorld().FindService<engine::EventBus>()) bus->UnregisterOwner(this);
}

void AutoplayBot::OnEvent(int32_t id, const engine::EventArgs& args) {
    GameMgr* mgr = GameMgr::Instance();
    const double gameTime = GetWorld().Time().Time();
    switch (static_cast<EventID>(id)) {
        case EventID::MatchStart:
            raceStart_ = gameTime;
            runner_ = nullptr;
            pending_ = LevelResult{};
            pending_->level = mgr->HasPlayerData() ? mgr->GetPlayerData().Level() : 0;
            bestX_ = -1e30f;
            progressAt_ = GetWorld().Time().AppTime();
            break;
        case EventID::PlayerWin:
            if (pending_) {
                engine::SceneObject* winner = args.Object(0);
                pending_->won = winner && winner->Name() == rules::kHuman;
            }
            break;
        case EventID::BackToCheckPoint:
            // Sent back by a hazard: the same legs would meet it the same way again.
            if (engine::SceneObject* runner = args.Object(0);
                runner && runner->Name() == rules::kHuman && raceStart_) {
                ++strokeVariant_;
                redraw_ = true;
                // Progress counts again from the check point, not from where the hazard was.
                bestX_ = -1e30f;
                progressAt_ = GetWorld().Time().AppTime();
            }
            break;
        case EventID::StartSettle:
            if (pending_ && raceStart_) pending_->raceSeconds = gameTime - *raceStart_;
            if (pending_) pending_->rushGold = mgr->RushGold;
            break;
        case EventID::LoadScene:
            if (pending_) {
                pending_->goldAfter = mgr->HasPlayerData() ? mgr->GetPlayerData().GoldNumber() : 0;
                results_.push_back(*pending_);
                char line[160];
                std::snprintf(line, sizeof line, "bot: level %d: %s in %.1f s, gold %d, rush %d",
                              pending_->level, pending_->won ? "won" : "lost", pending_->raceSeconds,
                              pending_->goldAfter, pending_->rushGold);
                engine::Log::Info(line);
                pending_.reset();
            }
            raceStart_.reset();
            runner_ = nullptr;
            legsDrawn_ = false;
            strokeVariant_ = 0;
            stretches_.clear();
            stretchDrawn_ = SIZE_MAX;
            choice_ = 0;
            break;
        default:
            break;
    }
}

std::optional<engine::ScreenRect> AutoplayBot::Touchable(UiElementWatch& watch) const {
    const engine::ui::GObject* element = watch.Get();
    // Most screens are hidden most of the time: off the screen or not shown is not reachable,
    // and costs no measuring.
    if (!element || !element->OnStage() || !element->VisibleInHierarchy()) return std::nullopt;
    const engine::ScreenRect rect = MeasureUiElement(*element);
    if (!rect.reachable || rect.size.x <= 0 || rect.size.y <= 0) return std::nullopt;
    return rect;
}

engine::Vec2 AutoplayBot::ToEngine(engine::Vec2 topLeft) const {
    // Layout rectangles count y from the top and the input queue from the bottom: on a screen 1920
    // high, y 100 becomes 1820.
    const float height = static_cast<float>(GetWorld().Input().ScreenHeight());
    return {topLeft.x, height - topLeft.y};
}

void AutoplayBot::Tap(const engine::ScreenRect& rect) {
    const engine::Vec2 centre = ToEngine(rect.min + rect.size * 0.5f);
    engine::Input& input = GetWorld().Input();
    input.QueuePointerDown(centre);
    input.QueuePointerUp(centre);
}

void AutoplayBot::Draw(const engine::ScreenRect& pad) {
    Stroke s;
    for (const engine::Vec2& f : kStrokes[static_cast<size_t>(strokeVariant_) % kStrokes.size()])
        s.points.push_back(pad.min + f * pad.size);
    s.start = GetWorld().Time().AppTime();
    s.duration = kStrokeSeconds;
    stroke_ = std::move(s);
    legsDrawn_ = true;
}

void AutoplayBot::DrawShape(const engine::ScreenRect& pad, size_t shape) {
    Stroke s;
    for (const engine::Vec2& f : StrokeShapePoints(kStrokeShapes[shape % kStrokeShapeCount].shape))
        s.points.push_back(pad.min + f * pad.size);
    s.start = GetWorld().Time().AppTime();
    s.duration = kShapeStretchSeconds * double(s.points.size() - 1);
    stroke_ = std::move(s);
    legsDrawn_ = true;
}

void AutoplayBot::PlanStretches() {
    stretches_.clear();
    const PieceLegs& table = PieceLegs::Of(GetWorld());
    engine::SceneObject* root = GameRoot();
    auto* builder = root ? root->GetComponent<LevelCreate>() : nullptr;
    engine::SceneObject* levelRoot = builder ? builder->LevelRoot() : nullptr;
    engine::SceneObject* lane = levelRoot ? levelRoot->FindChild(rules::kHuman) : nullptr;
    if (!lane) return;
    std::array<double, kStrokeShapeCount> cost{};
    float from = -1e30f;
    auto close = [&] {
        Stretch stretch;
        stretch.fromX = from;
        for (size_t i = 0; i < kStrokeShapeCount; ++i)
            stretch.byTime.push_back(i);
        std::stable_sort(stretch.byTime.begin(), stretch.byTime.end(),
                         [&](size_t a, size_t b) { return cost[a] < cost[b]; });
        // Shapes the table saw fail somewhere on the stretch are not worth trying when stuck.
        const double worst = cost[stretch.byTime.front()] + PieceLegs::kNotCrossed;
        while (stretch.byTime.size() > 1 && cost[stretch.byTime.back()] >= worst)
            stretch.byTime.pop_back();
        stretches_.push_back(std::move(stretch));
        cost = {};
    };
    for (size_t i = 0; i < lane->ChildCount(); ++i) {
        engine::SceneObject* piece = lane->Child(i);
        if (piece->Name().starts_with("检查点")) {
            close();
            from = piece->GetTransform().Position().x + kCheckPointInto;
        }
        // A piece on the lane is its template's copy, named after it with a suffix.
        std::string name = piece->Name();
        if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.resize(clone);
        table.AddCrossing(name, cost);
    }
    close();
}

engine::SceneObject* AutoplayBot::Runner() {
    // Found by name once a race, not every frame.
    engine::SceneObject* runner = runner_.Get();
    if (!runner && raceStart_) {
        runner = GameMgr::Instance()->GetPlayer(rules::kHuman);
        runner_ = runner;
    }
    return runner;
}

void AutoplayBot::AdvanceStroke(double now) {
    Stroke& s = *stroke_;
    engine::Input& input = GetWorld().Input();
    // The press gets an update of its own, so moves begin on the following one.
    if (!s.down) {
        input.QueuePointerDown(ToEngine(s.points.front()));
        s.down = true;
        return;
    }
    const double t = std::clamp((now - s.start) / s.duration, 0.0, 1.0);
    const double along = t * static_cast<double>(s.points.size() - 1);
    // With three points, t = 0.75 gives along = 1.5: segment 1, halfway. At t = 1 along is 2, and
    // the cap keeps i at 1 with f = 1, which is the last point.
    const size_t i = std::min(static_cast<size_t>(along), s.points.size() - 2);
    const float f = static_cast<float>(along - static_cast<double>(i));
    const engine::Vec2 p = ToEngine(s.points[i] + (s.points[i + 1] - s.points[i]) * f);
    if (t < 1.0) {
        input.QueuePointerMove(p);
        return;
    }
    input.QueuePointerMove(p);
    input.QueuePointerUp(p);
    // This destroys the stroke that s refers to, so nothing may use s afterwards.
    stroke_.reset();
}

bool AutoplayBot::RunnerStuck(double now) {
    if (!raceStart_) return false;
    engine::SceneObject* runner = Runner();
    if (!runner) return false;
    const float x = runner->GetTransform().Position().x;
    if (x > bestX_ + 0.5f) {
        bestX_ = x;
        progressAt_ = now;
        return false;
    }
    if (now - progressAt_ < stuckSeconds) return false;
    progressAt_ = now;
    return true;
}

void AutoplayBot::Update() {
    const double now = GetWorld().Time().AppTime();
    if (stroke_) {
        AdvanceStroke(now);
        return;
    }

    // The first screen that can be touched decides what the bot does; result windows lie on
    // top of everything else.
    for (size_t i = 0; i < kChoices.size(); ++i) {
        const Choice& choice = kChoices[i];
        std::optional<engine::ScreenRect> rect = Touchable(watches_[i]);
        if (!rect) continue;
        if (lastSeen_ != choice.state) {
            lastSeen_ = choice.state;
            calmSince_ = now;
        }
        // A closed chest wants quick taps, faster than its bar drains.
        if (now - calmSince_ < (choice.quick ? kQuickThinkSeconds : thinkSeconds)) return;
        if (choice.state == std::string_view("pad") && !plan.empty()) {
            PlayPlan(*rect, now);
            return;
        }
        if (choice.state == std::string_view("pad")) {
            const bool stuck = RunnerStuck(now);
            if (stuck) ++strokeVariant_;
            if (!legsDrawn_ || stuck || redraw_) Draw(*rect);
            redraw_ = false;
            return;
        }
        Tap(*rect);
        calmSince_ = now;  // the same screen still up after another glance: tap again
        return;
    }
    lastSeen_ = {};
}

void AutoplayBot::PlayPlan(const engine::ScreenRect& pad, double now) {
    const bool stuck = RunnerStuck(now);
    if (plan != "best") {
        // One shape all race: drawn once, and again only after a hazard took the runner back.
        const std::optional<StrokeShape> shape = StrokeShapeByKey(plan);
        if (!legsDrawn_ || redraw_) DrawShape(pad, size_t(shape.value_or(StrokeShape::FlatBar)));
        redraw_ = false;
        return;
    }
    if (stretches_.empty()) PlanStretches();
    if (stretches_.empty()) {
        if (!legsDrawn_) DrawShape(pad, size_t(StrokeShape::FlatBar));
        return;
    }
    engine::SceneObject* runner = Runner();
    const float x = runner ? runner->GetTransform().Position().x : -1e30f;
    size_t at = 0;
    while (at + 1 < stretches_.size() && x >= stretches_[at + 1].fromX)
        ++at;
    if (at != stretchDrawn_) {
        stretchDrawn_ = at;
        choice_ = 0;
    } else if (stuck || redraw_) {
        // The table's best is jammed here, or met a hazard that would take it back again: the
        // next best.
        ++choice_;
    } else if (legsDrawn_) {
        return;
    }
    redraw_ = false;
    const std::vector<size_t>& order = stretches_[at].byTime;
    const size_t shape = order[choice_ % order.size()];
    engine::Log::Info("bot: stretch " + std::to_string(at + 1) + " of " + std::to_string(stretches_.size()) +
                      ": " + std::string(kStrokeShapes[shape].name) + (stuck ? " (stuck)" : ""));
    DrawShape(pad, shape);
}

}  // namespace game
