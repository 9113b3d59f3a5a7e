// The shape table: seven strokes anyone can repeat, drawn through the real drawing pad and UI
// camera, race every module and check-point piece (from a start piece to a finish piece, as the
// playability test lays them) and a sample of whole levels. What a piece asks of the legs is
// written in assets/config/PieceLegs.json; the table holds the pieces to it. Set
// LEGRACE_SHAPE_TABLE=1 to print the rows (`make shape-table` prints the whole table).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/diagnostics/stroke_shapes.h"
#include "tests/game/track_playability/track_race.h"

namespace game {
namespace {

using engine::SceneObject;
using testing::AllPieces;
using testing::Crossing;
using testing::DrawnShapes;
using testing::PieceCase;

bool PrintRows() {
    const char* v = std::getenv("LEGRACE_SHAPE_TABLE");
    return v && *v && std::string(v) != "0";
}

// What the designer wrote each piece asks for, as the game reads it.
const nlohmann::json& PieceTable() {
    static const nlohmann::json table = [] {
        std::ifstream file(std::string(LEGRACE_ASSETS_DIR) + "/config/PieceLegs.json");
        std::stringstream text;
        text << file.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }();
    return table;
}

std::optional<size_t> ShapeIndex(const std::string& key) {
    for (size_t i = 0; i < kStrokeShapeCount; ++i)
        if (kStrokeShapes[i].key == key) return i;
    return std::nullopt;
}

struct ShapeRun {
    std::optional<double> time;  // none: did not reach the finish in time
    int returns = 0;
};

// One race of one stroke over a track, in a world of its own.
class ShapeRace : public testing::TrackRace {
  public:
    void TestBody() override {}
    using TrackRace::Move;
    using TrackRace::View;

    SceneObject* RunnerOn(const engine::Points& stroke) {
        SceneObject* runner = MakeRunner("Player1");
        View(runner)->SetLegs(&stroke);
        return runner;
    }

    void BuildPiece(const std::string& piece) {
        auto& resources = world_.Resources();
        for (const std::string& name : {std::string("起点1"), piece, std::string("终点1")}) {
            if (name.empty()) continue;  // the open row: start and finish alone
            auto info = LevelInfo::Create(resources.LoadTemplate(name), resources);
            ASSERT_NE(info, nullptr) << name;
            builder_->AddLevelGO(info);
        }
        builder_->CreateLevel("Player1", 0.f);
    }
    void BuildLevel(int32_t level) {
        builder_->LoadAllLevels();
        world_.Random().Seed(uint32_t(level));
        builder_->CreaLevelInfo(level);
        builder_->CreateLevel("Player1", 0.f);
        if (PrintRows()) std::printf("[shape sequence] L%d: %s\n", level, builder_->SequenceText().c_str());
    }
    // From the start signal to the finish line.
    double Distance(double finishLine) const {
        return builder_->GetEndPos("Player1").x - builder_->GetStartPos("Player1").x - finishLine;
    }
    ShapeRun Run(const engine::Points& stroke, double limit) {
        SceneObject* runner = PlaceWithLegs("Player1", stroke);
        const Crossing c = Race({runner}, limit)[runner];
        return {c.finished ? std::optional<double>(c.time) : std::nullopt, c.returns};
    }
};

// GetEndPos lies this far past the finish line on every lane (the playability test's figure).
constexpr double kEndBeyondFinish = 6.0;
// Slower than this over a track is out of the race: its row says DNF.
constexpr double kSlowestPace = 2.0;  // units per second
constexpr double kShortestLimit = 40.0;

struct ShapeRow {
    std::array<ShapeRun, kStrokeShapeCount> runs;
    std::optional<size_t> Fastest() const {
        std::optional<size_t> best;
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].time && (!best || *runs[i].time < *runs[*best].time)) best = i;
        return best;
    }
    int Finishers() const {
        return int(std::count_if(runs.begin(), runs.end(), [](const ShapeRun& r) { return bool(r.time); }));
    }
    std::string Text(const std::string& label) const {
        std::string text = label;
        char cell[32];
        for (const ShapeRun& r : runs) {
            if (r.time)
                std::snprintf(cell, sizeof cell, " | %6.2f", *r.time);
            else
                std::snprintf(cell, sizeof cell, " |    DNF");
            text += cell;
            if (r.returns) text += "*";
        }
        if (auto best = Fastest()) text += " | " + std::string(kStrokeShapes[*best].name);
        return text;
    }
};

template <class Build>
ShapeRow RaceEveryShape(Build build) {
    const std::vector<engine::Points>& strokes = DrawnShapes();
    ShapeRow row;
    EXPECT_EQ(strokes.size(), kStrokeShapeCount) << "the pad lost a stroke";
    if (strokes.size() != kStrokeShapeCount) return row;
    for (size_t i = 0; i < kStrokeShapeCount; ++i) {
        ShapeRace race;
        build(race);
        // The open row's lane ends early (GetEndPos reads the finish as the last piece's neighbour).
        const double limit = std::max(race.Distance(kEndBeyondFinish) / kSlowestPace, kShortestLimit);
        row.runs[i] = race.Run(strokes[i], limit);
    }
    return row;
}

// ---- the legs each shape gives -------------------------------------------------------------

// What the rules of motion make of each stroke: the speed comes from the leg's reach along the
// axle's X axis, and each leg meets the track as one capsule around its outline.
TEST(ShapeTableLegs, EachShapeGivesItsLegs) {
    const std::vector<engine::Points>& strokes = DrawnShapes();
    ASSERT_EQ(strokes.size(), kStrokeShapeCount);
    std::array<float, kStrokeShapeCount> speed{};
    for (size_t i = 0; i < kStrokeShapeCount; ++i) {
        ShapeRace race;
        SceneObject* runner = race.RunnerOn(strokes[i]);
        const auto* capsule = runner->FindDescendant("RightPoint")->GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        speed[i] = race.Move(runner)->LegSpeed();
        if (PrintRows())
            std::printf(
                "[shape legs] %-9s %zu points: capsule length %.2f radius %.2f centre (%.2f, %.2f), "
                "speed %.2f\n",
                std::string(kStrokeShapes[i].name).c_str(), strokes[i].size(), double(capsule->Height()),
                double(capsule->Radius()), double(capsule->Center().x), double(capsule->Center().y),
                double(speed[i]));
    }
    const auto at = [&](StrokeShape s) { return speed[size_t(s)]; };
    // Drawn at a player's pace the pad keeps the turns of a shape (it may fix a corner twice, or
    // round one off), and a straight drag stays one segment.
    EXPECT_GE(strokes[size_t(StrokeShape::Zigzag)].size(), 5u);
    EXPECT_GE(strokes[size_t(StrokeShape::Ring)].size(), 5u);
    EXPECT_EQ(strokes[size_t(StrokeShape::FlatBar)].size(), 2u);
    EXPECT_FLOAT_EQ(at(StrokeShape::FlatBar), 12.f);
    EXPECT_LT(at(StrokeShape::ShortBar), 0.5f * at(StrokeShape::FlatBar));
    EXPECT_LT(at(StrokeShape::Vertical), 1.f) << "a stroke without reach along the track has no speed";
}

// ---- pieces --------------------------------------------------------------------------------

class ShapeTablePieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(ShapeTablePieces, Crossing) {
    const PieceCase& piece = GetParam();
    const ShapeRow row = RaceEveryShape([&](ShapeRace& race) { race.BuildPiece(piece.template_); });
    if (PrintRows()) std::printf("[shape piece] %s\n", row.Text(piece.label).c_str());
    if (std::string(piece.template_).empty()) return;  // the open row: nothing to ask
    EXPECT_GE(row.Finishers(), 3) << row.Text(piece.label);
    const nlohmann::json& entry = PieceTable()["pieces"][piece.template_];
    ASSERT_TRUE(entry.is_object()) << "PieceLegs.json says nothing of " << piece.template_;
    const std::optional<size_t> asks = ShapeIndex(entry.value("asks", ""));
    ASSERT_TRUE(asks) << piece.template_ << " asks for no known shape";
    EXPECT_EQ(row.Fastest(), asks) << piece.template_ << " asks for the " << kStrokeShapes[*asks].name
                                   << ", but the fastest is another: " << row.Text(piece.label);
}

// Different shapes win different terrain: at least four shapes are each the fastest on three
// pieces or more, and the long flat bar on no more than 40 % of them.
TEST(ShapeTablePieceLegs, DifferentPiecesAskForDifferentShapes) {
    const nlohmann::json& table = PieceTable();
    ASSERT_TRUE(table.is_object() && table["pieces"].is_object());
    std::array<int, kStrokeShapeCount> wins{};
    size_t pieces = 0;
    for (const PieceCase& piece : AllPieces(true)) {
        if (std::string(piece.template_).empty()) continue;
        ++pieces;
        const nlohmann::json& entry = table["pieces"][piece.template_];
        ASSERT_TRUE(entry.is_object()) << piece.template_;
        const std::optional<size_t> asks = ShapeIndex(entry.value("asks", ""));
        ASSERT_TRUE(asks) << piece.template_;
        EXPECT_FALSE(entry.value("why", "").empty())
            << piece.template_ << ": say why, for the designer's guide";
        ++wins[*asks];
    }
    EXPECT_EQ(pieces, 42u);
    EXPECT_GE(std::count_if(wins.begin(), wins.end(), [](int w) { return w >= 3; }), 4);
    EXPECT_LE(wins[size_t(StrokeShape::FlatBar)] * 10, int(pieces) * 4);
}

INSTANTIATE_TEST_SUITE_P(Pieces, ShapeTablePieces, ::testing::ValuesIn(AllPieces(true)),
                         [](const ::testing::TestParamInfo<PieceCase>& info) {
                             return std::string(info.param.label);
                         });

// ---- whole levels --------------------------------------------------------------------------

class ShapeTableLevels : public ::testing::TestWithParam<int32_t> {};

// Sample levels on which some shape finishes at least 10 % sooner than the long flat bar: on
// these, drawing the right legs matters more than drawing long ones. At least four of the ten.
constexpr int32_t kLevelsWhereTheBarLoses[] = {6, 16, 27, 38};
static_assert(std::size(kLevelsWhereTheBarLoses) >= 4);

TEST_P(ShapeTableLevels, TheLevelIsRaced) {
    const int32_t level = GetParam();
    const ShapeRow row = RaceEveryShape([&](ShapeRace& race) { race.BuildLevel(level); });
    const std::string label = "L" + std::to_string(level);
    if (PrintRows()) std::printf("[shape level] %s\n", row.Text(label).c_str());
    EXPECT_GE(row.Finishers(), 3) << row.Text(label);
    // A race lasts 15 to 40 s for legs fit for the level.
    const std::optional<size_t> best = row.Fastest();
    ASSERT_TRUE(best) << row.Text(label);
    EXPECT_GE(*row.runs[*best].time, 15.0) << row.Text(label);
    EXPECT_LE(*row.runs[*best].time, 40.0) << row.Text(label);
    if (std::find(std::begin(kLevelsWhereTheBarLoses), std::end(kLevelsWhereTheBarLoses), level) !=
        std::end(kLevelsWhereTheBarLoses)) {
        const ShapeRun& bar = row.runs[size_t(StrokeShape::FlatBar)];
        EXPECT_NE(*best, size_t(StrokeShape::FlatBar)) << row.Text(label);
        EXPECT_TRUE(!bar.time || *row.runs[*best].time <= 0.9 * *bar.time) << row.Text(label);
    }
    // No lazy stroke wins a level: the short bar is far behind the best.
    const ShapeRun& lazy = row.runs[size_t(StrokeShape::ShortBar)];
    EXPECT_TRUE(!lazy.time || *lazy.time > 1.2 * *row.runs[*best].time) << row.Text(label);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShapeTableLevels, ::testing::Values(3, 6, 9, 12, 16, 19, 23, 27, 33, 38),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace game
