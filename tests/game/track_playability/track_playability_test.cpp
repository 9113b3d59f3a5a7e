// Every module and check-point piece raced on its own, from a start piece to a finish piece, by
// a runner with a well-drawn leg and by the computer runner on its ready-made legs. A piece that
// either cannot cross in its stated game time is a broken piece: tune the template, not the
// limits. Running the whole suite prints the crossing times, one row per piece.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/runner/ai_ctrl.h"
#include "tests/game/track_playability/track_race.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Game time from the start signal to the finish line, as the least average pace over the
// distance raced: 10 s and 30 s over the 42 units of the longest piece when pieces were half as
// long. The computer's legs are drawn at random and some are poor, so it gets the slower pace.
constexpr double kDrawnLegPace = 4.2;  // units per second
constexpr double kComputerPace = 1.4;
// The finish line of 终点1 from its left port.
constexpr double kFinishLine = 30.0;

// A race lasts 15 to 40 s, and the first level is won well inside that with an obvious stroke.
constexpr double kShortestRace = 15.0;
constexpr double kLongestRace = 40.0;
constexpr double kFirstLevelRace = 25.0;
constexpr double kLongBarOverrun = 1.2;
// A lane runs from the start position to GetEndPos, which lies 6 units past the finish line
// (the rush boards' run-out less the finish piece's), so the race is that much shorter. The good
// leg's pace over whole levels, measured: up to 13.5 units/s on the boosted easy levels, down to
// 11 on the hardest mixes with a return to a check point.
constexpr double kLaneBeyondRace = 6.0;
constexpr double kShortestLane = kShortestRace * 13.5 + kLaneBeyondRace;
constexpr double kLongestLane = kLongestRace * 11.0 + kLaneBeyondRace;

// A stroke drawn left to right, a little bowed, of a length that gives legs just under the cap.
engine::Points GoodStroke() {
    return {{0, 0, 5}, {1.5f, 0.15f, 5}, {3, 0.2f, 5}, {4.5f, 0.15f, 5}, {6, 0, 5}};
}

using testing::AllPieces;
using testing::Crossing;
using testing::PieceCase;

class TrackRace : public testing::TrackRace {
  protected:
    SceneObject* PlaceWithGoodLeg(const std::string& name) {
        SceneObject* runner = PlaceWithLegs(name, GoodStroke());
        EXPECT_GT(Move(runner)->LegSpeed(), 11.f) << "the drawn leg is not a good one";
        return runner;
    }
};

class TrackPlayability : public TrackRace, public ::testing::WithParamInterface<PieceCase> {
  protected:
    // Start piece, the piece, finish piece, on both lanes as a level lays them.
    void BuildLanes(const std::string& piece) {
        auto& resources = world_.Resources();
        for (const std::string& name : {std::string("起点1"), piece, std::string("终点1")}) {
            auto info = LevelInfo::Create(resources.LoadTemplate(name), resources);
            ASSERT_NE(info, nullptr) << name;
            builder_->AddLevelGO(info);
        }
        builder_->CreateLevel("Player1", 0.f);
        builder_->CreateLevel("Player2", 10.f);
    }
};

TEST_P(TrackPlayability, BothRunnersCrossThePiece) {
    const PieceCase& piece = GetParam();
    BuildLanes(piece.template_);
    if (HasFatalFailure()) return;

    SceneObject* human = PlaceWithGoodLeg("Player1");
    SceneObject* computer = Place("Player2");
    computer->AddComponent<AICtrl>();

    const auto span = [&](const std::string& name) {
        auto info = LevelInfo::Create(world_.Resources().LoadTemplate(name), world_.Resources());
        return double(info->RightLocalPos.x - info->LeftLocalPos.x);
    };
    const double distance = span("起点1") + span(piece.template_) + kFinishLine;
    const double drawnLegLimit = distance / kDrawnLegPace, computerLimit = distance / kComputerPace;
    auto crossings = Race({human, computer}, computerLimit);
    const Crossing& h = crossings[human];
    const Crossing& c = crossings[computer];
    std::printf("[crossing] %-14s | drawn leg %s | computer %s\n", piece.template_, Cell(h).c_str(),
                Cell(c).c_str());
    EXPECT_TRUE(h.finished) << "the drawn leg never reached the finish; sent back at x" << h.returnedAt;
    EXPECT_LE(h.time, drawnLegLimit);
    EXPECT_TRUE(c.finished) << "the computer never reached the finish; sent back at x" << c.returnedAt;
    EXPECT_LE(c.time, computerLimit);
}

INSTANTIATE_TEST_SUITE_P(Pieces, TrackPlayability, ::testing::ValuesIn(AllPieces()),
                         [](const ::testing::TestParamInfo<PieceCase>& info) {
                             return std::string(info.param.label);
                         });

// Whole levels as the game lays them: the human lane from the start to the finish, measured,
// and raced by the good leg. A race is meant to last 15 to 40 s.
struct LevelCase {
    int32_t level;
    uint32_t seed;
};

class LevelRace : public TrackRace {
  protected:
    // The human lane of a level, built as a match builds it.
    void BuildLevel(const LevelCase& c) {
        world_.Random().Seed(c.seed);
        builder_->CreaLevelInfo(c.level);
        builder_->CreateLevel("Player1", 0.f);
    }
    double LaneLength() const {
        return builder_->GetEndPos("Player1").x - builder_->GetStartPos("Player1").x;
    }
};

TEST_F(LevelRace, EveryLevelKindIsLongEnoughAndShortEnoughToRace) {
    builder_->LoadAllLevels();
    for (int32_t level : {1, 2, 3, 4, 11, 15, 21, 25, 31})
        for (uint32_t seed : {1u, 7u, 23u}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            BuildLevel({level, seed});
            const double length = LaneLength();
            std::printf("[level length] %2d seed %2u: %6.1f\n", level, seed, length);
            EXPECT_GE(length, kShortestLane);
            EXPECT_LE(length, kLongestLane);
        }
}

class LevelRaceTime : public LevelRace, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelRaceTime, AGoodLegFinishesTheLevelInRaceTime) {
    const LevelCase& c = GetParam();
    builder_->LoadAllLevels();
    BuildLevel(c);
    SceneObject* human = PlaceWithGoodLeg("Player1");
    // Some pieces ask for other legs than a long bar (a tunnel jams a tall wheel): stuck, the
    // player draws the next of the seven shapes that has reach enough to race.
    const std::vector<engine::Points>& shapes = testing::DrawnShapes();
    size_t next = 0;
    const Crossing h = Race({human}, 2 * kLongestRace, [&](SceneObject* runner) {
        static constexpr StrokeShape kRedraws[] = {StrokeShape::Ring, StrokeShape::V, StrokeShape::Zigzag,
                                                   StrokeShape::Diagonal, StrokeShape::FlatBar};
        View(runner)->SetLegs(&shapes[size_t(kRedraws[next++ % std::size(kRedraws)])]);
    })[human];
    std::printf("[level race] %2d seed %2u: %.1f units, drawn leg %s\n", c.level, c.seed, LaneLength(),
                Cell(h).c_str());
    ASSERT_TRUE(h.finished) << "sent back at x" << h.returnedAt;
    EXPECT_GE(h.time, kShortestRace);
    // A long bar is no longer the fittest leg everywhere (tunnels, low bridges), so on a level
    // that asks for others it may run some seconds over; the fittest shape is held to the race
    // time by the shape table's levels.
    EXPECT_LE(h.time, c.level == 1 ? kFirstLevelRace : kLongestRace * kLongBarOverrun);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRaceTime,
                         ::testing::Values(LevelCase{1, 7}, LevelCase{2, 7}, LevelCase{3, 7}, LevelCase{4, 7},
                                           LevelCase{4, 1}, LevelCase{11, 7}, LevelCase{15, 7},
                                           LevelCase{21, 7}, LevelCase{25, 7}, LevelCase{31, 7},
                                           LevelCase{31, 1}, LevelCase{31, 23}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace game
