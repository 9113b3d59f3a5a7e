// The level builder on tiny templates made here, so that the rules are tested apart from the
// real track pieces: every piece is a flat slab whose ports say where its neighbours join.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/core/configs.h"
#include "game/core/game_mgr.h"
#include "game/track/level_create.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

using engine::LogKind;
using engine::SceneObject;
using engine::Vec3;
using nlohmann::json;

json V(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// A piece whose floor runs from its left port to its right port, top at y = 0.
json Piece(const std::string& name, Vec3 left = Vec3(0.f), Vec3 right = Vec3(10.f, 0.f, 0.f),
           bool withLeft = true, bool withRight = true) {
    json children = json::array();
    if (withLeft) children.push_back({{"name", "LeftPort"}, {"transform", {{"position", V(left)}}}});
    if (withRight) children.push_back({{"name", "RightPort"}, {"transform", {{"position", V(right)}}}});
    // At least 1, so that ports at the same x still leave a floor with some length.
    const float length = std::max(right.x - left.x, 1.f);
    // The box is 1 high and centred at y -0.5, which puts its top at 0. With the default ports at
    // x 0 and 10 it is centred at 5 and 10 long.
    children.push_back(
        {{"name", "Floor"},
         {"transform", {{"position", json::array({(left.x + right.x) / 2, -0.5f, 0.f})}}},
         {"components", json::array({{{"type", "BoxCollider"}, {"size", json::array({length, 1, 4})}}})}});
    return {{"name", name}, {"children", children}};
}

// Which letter of the rules a built piece stands for, from its template's name.
std::string Kind(const std::string& name) {
    // Start, end and check pieces are chosen at random from their pools, so any number after the
    // prefix counts as the same kind.
    if (name.rfind("起点", 0) == 0) return "S";
    if (name.rfind("终点", 0) == 0) return "E";
    if (name.rfind("检查点", 0) == 0) return "C";
    if (name == "RushBorad1") return "R";
    // Looked up by full name, since a prefix test for A1 would also take A11, which belongs to
    // another tier. The table has to agree with the tiers the fixture configures below.
    static const std::map<std::string, std::string> tiers = {
        {"跑道模块A1", "T1"}, {"跑道模块A2", "T1"}, {"跑道模块A3", "T1"},  {"跑道模块B1", "T2"},
        {"跑道模块B2", "T2"}, {"跑道模块B3", "T2"}, {"跑道模块A11", "T3"}, {"跑道模块A12", "T3"}};
    if (auto it = tiers.find(name); it != tiers.end()) return it->second;
    return name;  // a fixed module keeps its name
}

// Registers a small template for every piece the level rules may name, then a builder under a root
// object. Tests either load the pools and let a level rule pick pieces, or add hand-made pieces
// directly and skip the pools.
class LevelCreateTest : public testing::GameFixture {
  protected:
    LevelCreateTest() {
        // Templates are numbered from 1, as the loader and the config entries expect.
        auto add = [this](const std::string& prefix, int count) {
            for (int i = 1; i <= count; ++i)
                world_.Resources().AddTemplate(prefix + std::to_string(i), Piece(prefix + std::to_string(i)));
        };
        add("起点", 3);
        add("终点", 2);
        add("检查点", 2);
        add("跑道模块A", 20);
        add("跑道模块B", 20);
        add("RushBorad", 1);
        // A coin needs only a name here, since the tests look at where it is put and how many
        // there are.
        world_.Resources().AddTemplate("Gold", json{{"name", "Gold"}});
        // Only these eight modules can be drawn by tier. Others, such as A4 or B14, appear only
        // where a level rule names them, which is how the tests tell a fixed module from a drawn
        // one.
        SetTiers({{"1", {"A1", "A2", "A3"}}, {"2", {"B1", "B2", "B3"}}, {"3", {"A11", "A12"}}});
        root_ = world_.CreateObject("GameRoot");
        builder_ = root_->AddComponent<LevelCreate>();
    }

    // The tiers go to the game manager, not to the builder, so a test can change them after the
    // pools are loaded and the next level built will see it.
    void SetTiers(std::map<std::string, std::vector<std::string>> tiers) {
        SceneConfig config;
        config.configDic = std::move(tiers);
        GameMgr::Instance()->SetSceneConfig(config);
    }

    // Reads the chosen sequence before any object is placed, so rules can be checked without
    // building a lane.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (const auto& t : builder_->levelGOs)
            out.push_back(Kind(t->name));
        return out;
    }

    // Goes through the resource store like a real piece, so that embedded templates are resolved
    // and missing ports noticed. The result may be null.
    LevelCreate::InfoPtr Info(const std::string& name, const json& data) {
        world_.Resources().AddTemplate(name, data);
        return LevelInfo::Create(world_.Resources().LoadTemplate(name), world_.Resources());
    }

    // Needs the level root to exist, so call it only after loading or building.
    SceneObject* Lane(const std::string& name) const { return builder_->LevelRoot()->FindChild(name); }

    SceneObject* root_ = nullptr;
    LevelCreate* builder_ = nullptr;
};

TEST_F(LevelCreateTest, LoadingWaitsHalfASecondThenFillsEveryPoolInNumberOrder) {
    bool done = false;
    builder_->LoadLevelAsync([&] { done = true; });
    // 24 frames, still short of the half second; the 12 frames that follow bring the time to 0.6
    // s.
    RunSeconds(0.4);
    EXPECT_FALSE(done);
    EXPECT_EQ(builder_->LevelRoot(), nullptr);
    RunSeconds(0.2);
    ASSERT_TRUE(done);
    ASSERT_NE(builder_->LevelRoot(), nullptr);
    EXPECT_EQ(builder_->LevelRoot()->Name(), "Level");
    EXPECT_EQ(builder_->LevelRoot()->Parent(), root_);
    const std::map<LevelType, size_t> counts = {{LevelType::StartPoint, 3}, {LevelType::EndPoint, 2},
                                                {LevelType::CheckPoint, 2}, {LevelType::RandomA, 20},
                                                {LevelType::RandomB, 20},   {LevelType::RushBoard, 1}};
    for (const auto& [type, count] : counts)
        ASSERT_EQ(builder_->levelPools[type].size(), count) << LevelTypeName(type);
    // Pools count from 0 and names from 1, so index 6 holds A7.
    EXPECT_EQ(builder_->levelPools[LevelType::RandomA][6]->Prefab->name, "跑道模块A7");
    EXPECT_EQ(builder_->GetConfiLevel("A7")->Prefab->name, "跑道模块A7");
    EXPECT_EQ(builder_->GetConfiLevel("B20")->Prefab->name, "跑道模块B20");
    // An unknown letter, numbers just below and just above the range, a letter without a number, a
    // number that does not parse, and empty text all give null instead of a neighbouring piece.
    for (const char* none : {"C3", "A0", "A21", "B", "Ax", ""})
        EXPECT_EQ(builder_->GetConfiLevel(none), nullptr) << none;
}

// One level number and the pieces expected for it, in track order.
struct SequenceCase {
    int32_t level;
    std::vector<std::string> kinds;  // "W": a module of any tier
};

TEST_F(LevelCreateTest, EachLevelGetsThePiecesOfItsRule) {
    builder_->LoadAllLevels();
    const std::vector<std::string> gold = {"S", "T1", "T1", "E", "R"};
    // The levels sit at the edges of each rule: 4 and 9, 11 and 14, 15 and 19, 21 and 24, 25 and
    // 29, then 31 and beyond. The tens between them get the short gold track, and 40 shows that
    // this still holds after level 30.
    const std::vector<SequenceCase> cases = {
        {1, {"S", "跑道模块A4", "E", "R"}},
        {2, {"S", "跑道模块A9", "E", "R"}},
        {3, {"S", "跑道模块B14", "跑道模块A15", "E", "R"}},
        {4, {"S", "T1", "T1", "T1", "E", "R"}},
        {9, {"S", "T1", "T1", "T1", "E", "R"}},
        {10, gold},
        {11, {"S", "T2", "C", "T1", "T2", "E", "R"}},
        {14, {"S", "T2", "C", "T1", "T2", "E", "R"}},
        {15, {"S", "T2", "C", "T3", "T2", "T1", "E", "R"}},
        {19, {"S", "T2", "C", "T3", "T2", "T1", "E", "R"}},
        {20, gold},
        {21, {"S", "T2", "C", "T3", "T1", "T3", "T2", "E", "R"}},
        {24, {"S", "T2", "C", "T3", "T1", "T3", "T2", "E", "R"}},
        {25, {"S", "T1", "C", "T2", "C", "T2", "T3", "T2", "E", "R"}},
        {29, {"S", "T1", "C", "T2", "C", "T2", "T3", "T2", "E", "R"}},
        {30, gold},
        {31, {"S", "W", "W", "C", "W", "W", "C", "W", "W", "E", "R"}},
        {57, {"S", "W", "W", "C", "W", "W", "C", "W", "W", "E", "R"}},
        {40, gold},
    };
    for (const auto& c : cases) {
        // Three seeds, because a rule must give the same kinds whichever modules are drawn.
        for (uint32_t seed : {1u, 2u, 3u}) {
            world_.Random().Seed(seed);
            // Called again and again on one builder, so each call has to discard the previous
            // sequence; leftovers would break the size check.
            builder_->CreaLevelInfo(c.level);
            std::vector<std::string> kinds = Kinds();
            // Asserted first, as the loop below indexes both lists by the same position.
            ASSERT_EQ(kinds.size(), c.kinds.size()) << "level " << c.level;
            ASSERT_EQ(builder_->levelIndoDic.size(), kinds.size()) << "level " << c.level;
            for (size_t i = 0; i < kinds.size(); ++i) {
                // The dictionary is keyed by position from 0 and must name the same template as
                // the list, piece for piece.
                EXPECT_EQ(builder_->levelIndoDic[int32_t(i)]->Prefab, builder_->levelGOs[i]);
                if (c.kinds[i] == "W")
                    EXPECT_TRUE(kinds[i] == "T1" || kinds[i] == "T2" || kinds[i] == "T3")
                        << "level " << c.level << " piece " << i << ": " << kinds[i];
                else
                    EXPECT_EQ(kinds[i], c.kinds[i]) << "level " << c.level << " piece " << i;
            }
        }
    }
}

TEST_F(LevelCreateTest, OneSeedGivesOneTrackAndOtherSeedsOthers) {
    builder_->LoadAllLevels();
    auto names = [&](uint32_t seed) {
        world_.Random().Seed(seed);
        builder_->CreaLevelInfo(31);
        std::vector<std::string> out;
        for (const auto& t : builder_->levelGOs)
            out.push_back(t->name);
        return out;
    };
    // Seeding again before each build must restart the draw completely, so the builder may use no
    // other source of chance.
    EXPECT_EQ(names(77), names(77));
    bool differs = false;
    // One differing seed is enough, since two seeds may well draw the same track; the loop stops
    // at the first.
    for (uint32_t seed = 1; seed < 10 && !differs; ++seed)
        differs = names(seed) != names(77);
    EXPECT_TRUE(differs);
}

// Above level 30 a module is easy one time in five and medium or hard two in five each.
TEST_F(LevelCreateTest, WeightedModulesFollowTheirTierWeights) {
    builder_->LoadAllLevels();
    std::map<std::string, int> tally;
    int total = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        world_.Random().Seed(seed);
        builder_->CreaLevelInfo(31);
        // Only tier kinds begin with T, so the start, check, end and run-out pieces are left out
        // of the tally.
        for (const auto& kind : Kinds())
            if (kind[0] == 'T') {
                ++tally[kind];
                ++total;
            }
    }
    // Level 31 has six drawn modules, so 200 tracks give 1200.
    ASSERT_EQ(total, 200 * 6);
    // The tolerance is 60 modules either way: about 180 to 300 easy ones. The seeds are fixed, so
    // the outcome does not vary from run to run.
    EXPECT_NEAR(tally["T1"] / double(total), 0.2, 0.05);
    EXPECT_NEAR(tally["T2"] / double(total), 0.4, 0.05);
    EXPECT_NEAR(tally["T3"] / double(total), 0.4, 0.05);
}

TEST_F(LevelCreateTest, PiecesJoinPortToPortAndStayAtTheLaneZ) {
    // Right port 3 to the side, next left port 2 the other way: a naive chain would drift by 5
    // per joint, and a chain that kept the unclamped z would drift on from the second.
    auto bend = Info("Bend", Piece("Bend", Vec3(0.f), Vec3(10.f, 1.f, 3.f)));
    auto jog = Info("Jog", Piece("Jog", Vec3(1.f, 0.f, -2.f), Vec3(6.f, 0.f, 0.f)));
    ASSERT_TRUE(bend && jog);
    // Alternating the two covers both kinds of joint, bend to jog and jog to bend.
    for (const auto& info : {bend, jog, bend, jog})
        builder_->AddLevelGO(info);
    builder_->CreateLevel("Player2", 10.f);
    SceneObject* lane = Lane("Player2");
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(lane->GetTransform().Position(), Vec3(0.f, 0.f, 10.f));
    ASSERT_EQ(lane->ChildCount(), 4u);
    // A piece's position is the previous right port minus its own left port, with z held at the
    // lane. The first bend's right port is at x 10, y 1, so the jog goes to 10 - 1 = 9, y 1. Its
    // right port is at 15, where the next bend starts, and that one ends at 25, y 2, putting the
    // last jog at 24, y 2.
    const std::vector<Vec3> expected = {
        {0.f, 0.f, 10.f}, {9.f, 1.f, 10.f}, {15.f, 1.f, 10.f}, {24.f, 2.f, 10.f}};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lane->Child(i)->GetTransform().Position(), expected[i]) << "piece " << i;
}

TEST_F(LevelCreateTest, ALoneSpanIsPlacedAtTheLaneOrigin) {
    json data = Piece("Solo", Vec3(3.f, 0.f, 0.f));
    // The template's own position must be overwritten. The left port at x 3 does not shift the
    // piece either, as there is no neighbour to join.
    data["transform"] = {{"position", json::array({5, 5, 5})}};
    builder_->AddLevelGO(Info("Solo", data));
    builder_->CreateLevel("Player1", 0.f);
    ASSERT_EQ(Lane("Player1")->ChildCount(), 1u);
    EXPECT_EQ(Lane("Player1")->Child(0)->GetTransform().Position(), Vec3(0.f));
}

TEST_F(LevelCreateTest, RebuildingALaneKeepsItWhereItIsAndReplacesItsPieces) {
    builder_->LoadAllLevels();
    builder_->CreaLevelInfo(4);
    builder_->CreateLevel("Player1", 0.f);
    SceneObject* lane = Lane("Player1");
    // Level 4 is a start, three modules, an end and a run-out: six pieces.
    ASSERT_EQ(lane->ChildCount(), 6u);
    builder_->CreaLevelInfo(1);
    // The lane already exists, so the new z of 7 is ignored. Keeping the object matters to
    // anything that still points at it.
    builder_->CreateLevel("Player1", 7.f);
    EXPECT_EQ(Lane("Player1"), lane);
    EXPECT_EQ(lane->GetTransform().Position().z, 0.f);
    // The old six must be gone at once, not only after the next frame; the check after the frame
    // shows that nothing more disappears.
    ASSERT_EQ(lane->ChildCount(), 4u);
    EXPECT_EQ(lane->Child(1)->Name(), "跑道模块A4(Clone)");
    RunFrames(1);
    EXPECT_EQ(lane->ChildCount(), 4u);
}

TEST_F(LevelCreateTest, StartEndAndCheckPositionsComeFromThePorts) {
    builder_->AddLevelGO(Info("S", Piece("S", Vec3(1.f, 0.f, 0.f), Vec3(10.f, 0.f, 0.f))));
    builder_->AddLevelGO(Info("E", Piece("E", Vec3(0.f), Vec3(8.f, 0.f, 0.f))));
    builder_->AddLevelGO(Info("R", Piece("R", Vec3(0.f), Vec3(12.f, 0.f, 0.f))));
    builder_->CreateLevel("Player2", 10.f);
    // The start's left port is at x 1 on the lane at z 10. The position is 2 further along, 2 up
    // and 1 nearer in z: 1 + 2, 0 + 2, 10 - 1.
    EXPECT_EQ(builder_->GetStartPos("Player2"), Vec3(3.f, 2.f, 9.f));
    // The end piece's position shifted by the run-out's right port.
    EXPECT_EQ(builder_->GetEndPos("Player2"), Vec3(20.f, 2.f, 9.f));

    builder_->SetCheckPoint("Player2", Vec3(1.f, 2.f, 3.f));
    // A later check point replaces the earlier one for that lane alone.
    builder_->SetCheckPoint("Player2", Vec3(4.f, 5.f, 6.f));
    builder_->SetCheckPoint("Player1", Vec3(0.f));
    // The stored point is returned 1.5 higher: 5 becomes 6.5.
    EXPECT_EQ(builder_->GetCheckPos("Player2"), Vec3(4.f, 6.5f, 6.f));
    EXPECT_EQ(builder_->GetCheckPos("Player1"), Vec3(0.f, 1.5f, 0.f));
}

// What follows the runners every frame reads each lane's span as it was laid: it must be the
// ends of that lane's latest track, never another lane's, and nothing where no whole track is.
TEST_F(LevelCreateTest, EachLaneKeepsTheSpanOfItsLatestTrack) {
    builder_->LoadAllLevels();
    EXPECT_EQ(builder_->Span("Player1"), nullptr);
    auto expectSpan = [this](const std::string& lane) {
        const LevelCreate::LaneSpan* span = builder_->Span(lane);
        ASSERT_NE(span, nullptr) << lane;
        EXPECT_EQ(span->start, builder_->GetStartPos(lane).x) << lane;
        EXPECT_EQ(span->end, builder_->GetEndPos(lane).x) << lane;
    };
    builder_->CreaLevelInfo(4);
    builder_->CreateLevel("Player1", 0.f);
    builder_->CreateLevel("Player2", 10.f);
    expectSpan("Player1");
    expectSpan("Player2");
    const LevelCreate::LaneSpan before = *builder_->Span("Player2");

    builder_->CreaLevelInfo(1);
    builder_->CreateLevel("Player1", 0.f);
    expectSpan("Player1");
    EXPECT_NE(builder_->Span("Player1")->end, before.end) << "the levels' lanes must differ to show anything";
    EXPECT_EQ(builder_->Span("Player2")->end, before.end) << "a lane not laid again keeps its span";
    EXPECT_EQ(builder_->Span("Player3"), nullptr);

    // One piece is no track from a start to an end.
    builder_->levelGOs.resize(1);
    builder_->CreateLevel("Player2", 10.f);
    EXPECT_EQ(builder_->Span("Player2"), nullptr);
}

struct GoldCase {
    float endX;
    size_t golds;
};

TEST_F(LevelCreateTest, GoldIsLaidWhereRaysMeetTheTrack) {
    // One 40-long slab: every ray from x 0 to 38 meets it.
    builder_->AddLevelGO(Info("Long", Piece("Long", Vec3(0.f), Vec3(40.f, 0.f, 0.f))));
    builder_->CreateLevel("Player1", 0.f);
    // Coins stand every 2 units from the start while x is below the end. Up to 20.6 that is 0, 2 …
    // 20, eleven coins; at exactly 20 the last one drops out and ten are left. An end at or behind
    // the start lays none, and an end of 1 leaves just the coin at 0.
    const std::vector<GoldCase> cases = {{20.6f, 11}, {20.f, 10}, {0.f, 0}, {-5.f, 0}, {1.f, 1}};
    for (const auto& c : cases) {
        SceneObject* lane = Lane("Player1");
        // The previous case's coins are removed first, or the lookup below could find the old
        // group.
        if (SceneObject* old = lane->FindChild("Golds")) world_.Destroy(old);
        RunFrames(1);
        // The start height of 7 must not show in the result: the coins are expected at y 2 over a
        // floor whose top is 0.
        builder_->CreateGold(Vec3(0.f, 7.f, 0.f), Vec3(c.endX, 0.f, 0.f), 2.f);
        SceneObject* golds = lane->FindChild("Golds");
        // The group exists even when it holds no coins, so an empty result is not a null one.
        ASSERT_NE(golds, nullptr);
        ASSERT_EQ(golds->ChildCount(), c.golds) << "end x " << c.endX;
        for (size_t k = 0; k < golds->ChildCount(); ++k)
            EXPECT_EQ(golds->Child(k)->GetTransform().Position(), Vec3(2.f * float(k), 2.f, 0.f));
    }
}

// The line is looked for on the lane it is laid on: a second call adds no second line.
TEST_F(LevelCreateTest, ALaneGetsOneGoldLineHoweverOftenItIsAskedFor) {
    builder_->AddLevelGO(Info("Long", Piece("Long", Vec3(0.f), Vec3(40.f, 0.f, 0.f))));
    builder_->CreateLevel("Player1", 0.f);
    builder_->CreateGold(Vec3(0.f), Vec3(20.f, 0.f, 0.f), 2.f);
    builder_->CreateGold(Vec3(0.f), Vec3(20.f, 0.f, 0.f), 2.f);
    SceneObject* lane = Lane("Player1");
    size_t lines = 0, coins = 0;
    for (size_t i = 0; i < lane->ChildCount(); ++i)
        if (lane->Child(i)->Name() == "Golds") {
            ++lines;
            coins += lane->Child(i)->ChildCount();
        }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(coins, 10u);
}

TEST_F(LevelCreateTest, ARayThatMeetsNothingLaysNoGold) {
    // A slab from x 0 to 9, then nothing: rays at 10 … 20 fall through.
    builder_->AddLevelGO(Info("Short", Piece("Short", Vec3(0.f), Vec3(9.f, 0.f, 0.f))));
    builder_->CreateLevel("Player1", 0.f);
    builder_->CreateGold(Vec3(0.f), Vec3(20.6f, 0.f, 0.f), 2.f);
    // The rays at 0, 2, 4, 6 and 8 meet the slab, which ends at 9, so five coins remain and the
    // loop goes on past the gap without an error.
    EXPECT_EQ(Lane("Player1")->FindChild("Golds")->ChildCount(), 5u);
}

// Element triggers stand tall over the floor and a runner waits at the start; neither is the
// ground a coin belongs on.
TEST_F(LevelCreateTest, GoldRaysPassThroughTriggersAndRunnersToTheFloor) {
    json slab = Piece("Busy", Vec3(0.f), Vec3(20.f, 0.f, 0.f));
    // The trigger covers x 3 to 9 and y 0 to 5, so the rays for the coins at 4, 6 and 8 enter it
    // before they reach the floor.
    slab["children"].push_back(
        {{"name", "FireVolume"},
         {"transform", {{"position", json::array({6, 2.5f, 0})}}},
         {"components",
          json::array({{{"type", "BoxCollider"}, {"size", json::array({6, 5, 4})}, {"isTrigger", true}}})}});
    // A solid box on the player layer from x -0.5 to 0.5 and up to y 3, right where the first ray
    // comes down. It is no trigger, so it has to be passed over by its layer.
    slab["children"].push_back(
        {{"name", "Waiting"},
         {"layer", "Player"},
         {"transform", {{"position", json::array({0, 1.5f, 0})}}},
         {"components", json::array({{{"type", "BoxCollider"}, {"size", json::array({1, 3, 1})}}})}});
    builder_->AddLevelGO(Info("Busy", slab));
    builder_->CreateLevel("Player1", 0.f);
    builder_->CreateGold(Vec3(0.f), Vec3(20.f, 0.f, 0.f), 2.f);
    SceneObject* golds = Lane("Player1")->FindChild("Golds");
    ASSERT_EQ(golds->ChildCount(), 10u);
    // A ray stopped by either box would lift its coin above y 2.
    for (size_t k = 0; k < golds->ChildCount(); ++k)
        EXPECT_EQ(golds->Child(k)->GetTransform().Position(), Vec3(2.f * float(k), 2.f, 0.f)) << "coin " << k;
}

TEST_F(LevelCreateTest, PortsMayComeFromAnEmbeddedTemplate) {
    world_.Resources().AddTemplate("Frame", Piece("Frame", Vec3(1.f, 0.f, 0.f), Vec3(7.f, 2.f, 0.f)));
    // The piece has no ports of its own; they come from the template it embeds, so the search has
    // to run on the resolved tree.
    auto info = Info("Framed", json{{"name", "Framed"}, {"template", "Frame"}});
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->LeftLocalPos, Vec3(1.f, 0.f, 0.f));
    EXPECT_EQ(info->RightLocalPos, Vec3(7.f, 2.f, 0.f));
}

// --- what must never leave a hole in the track -----------------------------------------------

TEST_F(LevelCreateTest, AModuleWithoutAPortIsLeftOutAndTheLevelStillBuilds) {
    // Replaces the fixture's good A4 before the pools are loaded. The two flags keep the left port
    // and leave out the right one.
    world_.Resources().AddTemplate("跑道模块A4",
                                   Piece("跑道模块A4", Vec3(0.f), Vec3(10.f, 0.f, 0.f), true, false));
    builder_->LoadAllLevels();
    EXPECT_TRUE(log_.Contains(LogKind::Error, "跑道模块A4 has no RightPort"));
    // The failed module keeps its slot as an empty one; closing the gap would make A5 return the
    // sixth template.
    EXPECT_EQ(builder_->GetConfiLevel("A5")->Prefab->name, "跑道模块A5");  // numbering unshifted
    builder_->CreaLevelInfo(1);
    // Level 1 consists of this one fixed module between start and end, so only the frame of the
    // track is left.
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"S", "E", "R"}));
    builder_->CreateLevel("Player1", 0.f);
    EXPECT_EQ(Lane("Player1")->ChildCount(), 3u);
    // The pieces close up without a hole: the end piece is at 10, the run-out's right port adds
    // 10, and 2 are taken off, giving 18.
    EXPECT_EQ(builder_->GetEndPos("Player1"), Vec3(18.f, 2.f, -1.f));
}

TEST_F(LevelCreateTest, AConfigEntryNamingNoTemplateIsLeftOut) {
    builder_->LoadAllLevels();
    // An unknown letter, a number past the pool and one below it. Level 10 draws both of its
    // modules from tier 1, which now holds only the bad entry, so both drop out.
    for (const char* entry : {"X9", "A21", "B0"}) {
        SetTiers({{"1", {entry}}});
        builder_->CreaLevelInfo(10);
        EXPECT_EQ(Kinds(), (std::vector<std::string>{"S", "E", "R"})) << entry;
        EXPECT_TRUE(log_.Contains(LogKind::Error, std::string("entry ") + entry)) << entry;
    }
    // With no tiers at all, each of level 31's six drawn modules is left out while the check
    // points remain.
    SetTiers({});
    builder_->CreaLevelInfo(31);
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"S", "C", "C", "E", "R"}));
}

TEST_F(LevelCreateTest, AMissingPoolIsLoggedAndItsPiecesLeftOut) {
    builder_->LoadAllLevels();
    // Level 11 needs one check point, so exactly one piece goes missing and the order of the
    // others is kept.
    builder_->levelPools.erase(LevelType::CheckPoint);
    builder_->CreaLevelInfo(11);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "不存在关卡类型CheckPoint"));
    EXPECT_EQ(Kinds(), (std::vector<std::string>{"S", "T2", "T1", "T2", "E", "R"}));
    // A pool whose templates all failed counts as missing too.
    builder_->levelPools[LevelType::CheckPoint] = {nullptr, nullptr};
    builder_->CreaLevelInfo(11);
    EXPECT_EQ(Kinds().size(), 6u);
    // Building must also work on the shortened sequence, with one object for each piece that is
    // left.
    builder_->CreateLevel("Player1", 0.f);
    EXPECT_EQ(Lane("Player1")->ChildCount(), 6u);
}

TEST_F(LevelCreateTest, EachPoolIsAsLargeAsTheTemplatesPresent) {
    // A small assets folder beside the real ones: a 21st module, a fourth start piece, and a
    // second rush board after a gap; names that only look numbered count for nothing.
    const auto dir = dataDir_ / "more" / "prefabs";
    std::filesystem::create_directories(dir);
    for (const char* name : {"跑道模块A21", "起点4", "RushBorad3"})
        std::ofstream(dir / (std::string(name) + ".json")) << Piece(name).dump();
    for (const char* name : {"跑道模块A021", "跑道模块A22x", "跑道模块A", "跑道模块B0"})
        std::ofstream(dir / (std::string(name) + ".json")) << Piece(name).dump();
    world_.Resources().AddRoot(dir.parent_path());
    world_.Resources().AddTemplate("跑道模块B21", Piece("跑道模块B21"));  // one given in code
    SetTiers({{"1", {"A1", "A21"}}, {"2", {"B21"}}, {"3", {"A30", "B2"}}});
    builder_->LoadAllLevels();

    const std::map<LevelType, size_t> counts = {{LevelType::StartPoint, 4}, {LevelType::EndPoint, 2},
                                                {LevelType::CheckPoint, 2}, {LevelType::RandomA, 21},
                                                {LevelType::RandomB, 21},   {LevelType::RushBoard, 3}};
    for (const auto& [type, count] : counts)
        EXPECT_EQ(builder_->levelPools[type].size(), count) << LevelTypeName(type);
    ASSERT_NE(builder_->GetConfiLevel("A21"), nullptr);
    EXPECT_EQ(builder_->GetConfiLevel("A21")->Prefab->name, "跑道模块A21");
    EXPECT_EQ(builder_->GetConfiLevel("B21")->Prefab->name, "跑道模块B21");
    EXPECT_EQ(builder_->GetConfiLevel("A22"), nullptr);
    // The gap is a missing template; the entry past every template is said at the load.
    EXPECT_TRUE(log_.Contains(LogKind::Error, "RushBorad2"));
    EXPECT_EQ(builder_->levelPools[LevelType::RushBoard][1], nullptr);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "SceneConfig entry A30 of tier 3 names no track module"));
    EXPECT_FALSE(log_.Contains(LogKind::Error, "entry A21"));
    // A level of tier-1 modules draws the new one too.
    bool drawn = false;
    for (int i = 0; i < 40 && !drawn; ++i) {
        builder_->CreaLevelInfo(5);
        for (const auto& t : builder_->levelGOs)
            drawn = drawn || t->name == "跑道模块A21";
    }
    EXPECT_TRUE(drawn);
}

TEST_F(LevelCreateTest, ABrokenTemplateFileIsAnErrorNotACrash) {
    const auto dir = dataDir_ / "broken" / "prefabs";
    std::filesystem::create_directories(dir);
    // This file breaks off in the middle, so it does not parse at all. The next one is valid JSON
    // but holds an array where a single object is needed, and the third file is never written.
    std::ofstream(dir / "坏块1.json") << "{\"name\": \"坏块1\", \"children\": [";
    std::ofstream(dir / "坏块2.json") << "[{\"name\": \"a scene, not a piece\"}]";
    // The root is the folder above "prefabs", because templates are looked for in that subfolder.
    world_.Resources().AddRoot(dir.parent_path());
    builder_->LoadLevelPrefab(LevelType::RandomB, "坏块", 3);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "坏块1"));
    EXPECT_TRUE(log_.Contains(LogKind::Error, "坏块2 is not one object tree"));
    EXPECT_TRUE(log_.Contains(LogKind::Error, "坏块3"));
    // All three slots are kept although each is null, so that numbers and positions still agree.
    ASSERT_EQ(builder_->levelPools[LevelType::RandomB].size(), 3u);
    // Drawing from a pool with nothing usable gives null, which callers have to expect.
    EXPECT_EQ(builder_->GetLevelRandom(LevelType::RandomB), nullptr);
}

}  // namespace
}  // namespace game
