#pragma once
// A built track and runners placed on it, raced from the start signal to the finish line: what
// the playability tests and the shape table race on.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/core/cmd_mgr.h"
#include "game/diagnostics/stroke_shapes.h"
#include "game/flow/commands/commands.h"
#include "game/track/level_create.h"
#include "tests/game/elements/element_fixture.h"
#include "tests/game/screens/race_screen_fixture.h"

namespace game::testing {

constexpr double kRaceStep = 0.02;  // one physics step per frame

struct Crossing {
    bool finished = false;
    double time = 0;
    int returns = 0;
    std::string returnedAt;  // where each return happened, to find the hazard that sent it back
};

// A built track and runners placed on it, raced from the start signal to the finish line.
class TrackRace : public ElementFixture {
  protected:
    TrackRace() {
        // Only what a race on the track needs: the fall back to a check point. The finish is
        // watched here, so a winner's rush (low gravity for the whole world) never helps the other.
        CmdMgr::RegisterCommand(int32_t(EventID::PlayerPosChange), std::make_shared<PlayerPosChangeCmd>());
        CmdMgr::RegisterCommand(int32_t(EventID::BackToCheckPoint), std::make_shared<BackToCheckPosCmd>());
        root_ = world_.CreateObject("GameRoot");
        builder_ = root_->AddComponent<LevelCreate>();
    }

    engine::SceneObject* Place(const std::string& name) {
        engine::SceneObject* runner = MakeRunner(name);
        const engine::Vec3 start = builder_->GetStartPos(name);
        runner->GetTransform().SetPosition(start);
        builder_->SetCheckPoint(name, start);
        return runner;
    }

    engine::SceneObject* PlaceWithLegs(const std::string& name, const engine::Points& stroke) {
        engine::SceneObject* runner = Place(name);
        View(runner)->SetLegs(&stroke);
        return runner;
    }

    // Called for a runner that has made no headway for kStuckSeconds, as a player who redraws.
    using StuckHandler = std::function<void(engine::SceneObject*)>;
    static constexpr double kStuckSeconds = 3.0;

    // Steps the world until every runner has finished or the limit has passed.
    std::map<engine::SceneObject*, Crossing> Race(const std::vector<engine::SceneObject*>& runners,
                                                  double limit, const StuckHandler& stuck = {}) {
        std::map<engine::SceneObject*, Crossing> crossings;
        for (engine::SceneObject* r : runners)
            crossings[r] = {};
        Recorder& finishes = Record(EventID::MatchEnd);
        Recorder& returns = Record(EventID::BackToCheckPoint);
        Send(EventID::MatchStart);
        const double start = world_.Time().Time();
        size_t seenFinishes = 0, seenReturns = 0, left = runners.size();
        std::map<engine::SceneObject*, float> lastX;
        std::map<engine::SceneObject*, std::pair<float, double>> headway;  // best x, and when
        while (left > 0 && world_.Time().Time() - start < limit) {
            for (engine::SceneObject* r : runners)
                lastX[r] = r->GetTransform().Position().x;
            world_.Tick(kRaceStep);
            const double now = world_.Time().Time();
            for (engine::SceneObject* r : runners) {
                auto [h, fresh] = headway.try_emplace(r, r->GetTransform().Position().x, now);
                if (fresh || crossings[r].finished) continue;
                if (r->GetTransform().Position().x > h->second.first + 0.5f) {
                    h->second = {r->GetTransform().Position().x, now};
                } else if (stuck && now - h->second.second > kStuckSeconds) {
                    stuck(r);
                    h->second = {r->GetTransform().Position().x, now};
                }
            }
            for (; seenReturns < returns.objects.size(); ++seenReturns)
                if (auto it = crossings.find(returns.objects[seenReturns]); it != crossings.end()) {
                    ++it->second.returns;
                    it->second.returnedAt += " " + std::to_string(int(lastX[it->first]));
                }
            for (; seenFinishes < finishes.objects.size(); ++seenFinishes)
                if (auto it = crossings.find(finishes.objects[seenFinishes]);
                    it != crossings.end() && !it->second.finished) {
                    it->second.finished = true;
                    it->second.time = world_.Time().Time() - start;
                    --left;
                    // A finished runner stops, as at the end of a race, and is out of the other's way.
                    Move(it->first)->SetEnabled(false);
                }
        }
        return crossings;
    }

    static std::string Cell(const Crossing& x) {
        char text[64];
        if (x.finished)
            std::snprintf(text, sizeof text, "%6.2f s, %d back", x.time, x.returns);
        else
            std::snprintf(text, sizeof text, "   DNF, %d back", x.returns);
        return std::string(text);
    }

    engine::SceneObject* root_ = nullptr;
    LevelCreate* builder_ = nullptr;
};

// A player's drawing pace: a corner of the stroke is fixed at the pad's next sample, 0.2 s of
// real time, so each stretch of a shape takes longer than that.
constexpr int kFramesPerStretch = 18;  // 0.3 s at 60 frames a second

// The race screen of the game, only to draw on its pad.
class PadDrawer : public RaceScreenTest {
  public:
    PadDrawer() {
        game->uiBoard->SetVisible(true);
        game->uiBoard->SetScale(1, 1);
    }
    void TestBody() override {}

    std::vector<engine::Points> DrawAll() {
        const engine::ui::Rect pad = Pad();
        for (const StrokeShapeInfo& info : kStrokeShapes) {
            std::vector<engine::Vec2> points;
            for (const engine::Vec2& f : StrokeShapePoints(info.shape))
                points.push_back({pad.x + f.x * pad.width, pad.y + f.y * pad.height});
            Down(points[0].x, points[0].y);
            for (size_t i = 1; i < points.size(); ++i)
                DragTo(points[i - 1], points[i], kFramesPerStretch);
            Up(points.back().x, points.back().y);
            RunFrames(3);
        }
        return Strokes();
    }
};

// The seven shapes of stroke_shapes.h, drawn on the race screen's pad through its camera,
// once a process: the pad's world comes and goes before any race is built.
inline const std::vector<engine::Points>& DrawnShapes() {
    static const std::vector<engine::Points> strokes = [] {
        PadDrawer drawer;
        return drawer.DrawAll();
    }();
    return strokes;
}

// One piece raced: the test's name (gtest names are plain ASCII) and the template.
struct PieceCase {
    const char* label;
    const char* template_;  // "" for start and finish alone
};

inline void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.template_;
}

// The 40 modules and the 2 check points; with `withOpen`, a row of start and finish alone too.
inline std::vector<PieceCase> AllPieces(bool withOpen = false) {
    // The names must outlive the tests: kept in a static table.
    static const std::vector<std::pair<std::string, std::string>> names = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const char* family : {"A", "B"})
            for (int i = 1; i <= 20; ++i)
                out.emplace_back(family + std::to_string(i),
                                 std::string("跑道模块") + family + std::to_string(i));
        out.emplace_back("Check1", "检查点1");
        out.emplace_back("Check2", "检查点2");
        return out;
    }();
    std::vector<PieceCase> cases;
    for (const auto& [label, name] : names)
        cases.push_back({label.c_str(), name.c_str()});
    if (withOpen) cases.push_back({"Open", ""});
    return cases;
}

}  // namespace game::testing
