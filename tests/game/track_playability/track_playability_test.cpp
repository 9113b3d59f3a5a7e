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

#include "game/core/cmd_mgr.h"
#include "game/flow/commands/commands.h"
#include "game/runner/ai_ctrl.h"
#include "game/track/level_create.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::SceneObject;
using engine::Vec3;

// Game time from the start signal to the finish line. The computer's legs are drawn at random
// and some are poor, so it gets the longer time.
constexpr double kDrawnLegLimit = 10.0;
constexpr double kComputerLimit = 30.0;
constexpr double kStep = 0.02;  // one physics step per frame

// A stroke drawn left to right, a little bowed, of a length that gives legs just under the cap.
engine::Points GoodStroke() {
    return {{0, 0, 5}, {1.5f, 0.15f, 5}, {3, 0.2f, 5}, {4.5f, 0.15f, 5}, {6, 0, 5}};
}

struct Crossing {
    bool finished = false;
    double time = 0;
    int returns = 0;
};

struct PieceCase {
    const char* label;      // the test's name: gtest names are plain ASCII
    const char* template_;  // the piece raced
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.template_;
}

class TrackPlayability : public testing::ElementFixture, public ::testing::WithParamInterface<PieceCase> {
  protected:
    TrackPlayability() {
        // Only what a race on the track needs: the fall back to a check point. The finish is
        // watched here, so a winner's rush (low gravity for the whole world) never helps the other.
        CmdMgr::RegisterCommand(int32_t(EventID::PlayerPosChange), std::make_shared<PlayerPosChangeCmd>());
        CmdMgr::RegisterCommand(int32_t(EventID::BackToCheckPoint), std::make_shared<BackToCheckPosCmd>());
        root_ = world_.CreateObject("GameRoot");
        builder_ = root_->AddComponent<LevelCreate>();
    }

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

    SceneObject* Place(const std::string& name) {
        SceneObject* runner = MakeRunner(name);
        const Vec3 start = builder_->GetStartPos(name);
        runner->GetTransform().SetPosition(start);
        builder_->SetCheckPoint(name, start);
        return runner;
    }

    SceneObject* root_ = nullptr;
    LevelCreate* builder_ = nullptr;
};

TEST_P(TrackPlayability, BothRunnersCrossThePiece) {
    const PieceCase& piece = GetParam();
    BuildLanes(piece.template_);
    if (HasFatalFailure()) return;

    SceneObject* human = Place("Player1");
    const engine::Points stroke = GoodStroke();
    View(human)->SetLegs(&stroke);
    ASSERT_GT(Move(human)->LegSpeed(), 11.f) << "the drawn leg is not a good one";
    SceneObject* computer = Place("Player2");
    computer->AddComponent<AICtrl>();

    std::map<SceneObject*, Crossing> crossings = {{human, {}}, {computer, {}}};
    Recorder& finishes = Record(EventID::MatchEnd);
    Recorder& returns = Record(EventID::BackToCheckPoint);
    Send(EventID::MatchStart);
    const double start = world_.Time().Time();
    size_t seenFinishes = 0, seenReturns = 0;
    while (world_.Time().Time() - start < kComputerLimit) {
        world_.Tick(kStep);
        for (; seenReturns < returns.objects.size(); ++seenReturns)
            if (auto it = crossings.find(returns.objects[seenReturns]); it != crossings.end())
                ++it->second.returns;
        for (; seenFinishes < finishes.objects.size(); ++seenFinishes)
            if (auto it = crossings.find(finishes.objects[seenFinishes]);
                it != crossings.end() && !it->second.finished) {
                it->second.finished = true;
                it->second.time = world_.Time().Time() - start;
                // A finished runner stops, as at the end of a race, and is out of the other's way.
                Move(it->first)->SetEnabled(false);
            }
        if (crossings[human].finished && crossings[computer].finished) break;
    }

    const Crossing& h = crossings[human];
    const Crossing& c = crossings[computer];
    auto cell = [](const Crossing& x) {
        char text[64];
        if (x.finished)
            std::snprintf(text, sizeof text, "%6.2f s, %d back", x.time, x.returns);
        else
            std::snprintf(text, sizeof text, "   DNF, %d back", x.returns);
        return std::string(text);
    };
    std::printf("[crossing] %-14s | drawn leg %s | computer %s\n", piece.template_, cell(h).c_str(),
                cell(c).c_str());
    EXPECT_TRUE(h.finished) << "the drawn leg never reached the finish; last at x "
                            << human->GetTransform().Position().x;
    EXPECT_LE(h.time, kDrawnLegLimit);
    EXPECT_TRUE(c.finished) << "the computer never reached the finish; last at x "
                            << computer->GetTransform().Position().x;
    EXPECT_LE(c.time, kComputerLimit);
}

std::vector<PieceCase> AllPieces() {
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
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pieces, TrackPlayability, ::testing::ValuesIn(AllPieces()),
                         [](const ::testing::TestParamInfo<PieceCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
}  // namespace game
