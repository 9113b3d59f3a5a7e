// The real track templates and the scene configuration: every piece the level builder loads
// must build cleanly, carry its two join points and stand on colliders of the "Track" layer,
// and every module the difficulty tiers name must exist.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/world_panel.h"
#include "game/core/configs.h"
#include "game/core/core_registration.h"
#include "game/elements/rush_board.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

using engine::SceneObject;

// The builder's pools: prefix and count, numbered from 1 with no separator.
std::vector<std::string> TrackPieceNames() {
    const std::vector<std::pair<std::string, int>> pools = {
        {"起点", 3}, {"终点", 2}, {"检查点", 2}, {"跑道模块A", 20}, {"跑道模块B", 20}, {"RushBorad", 1}};
    std::vector<std::string> names;
    for (const auto& [prefix, count] : pools)
        for (int i = 1; i <= count; ++i)
            names.push_back(prefix + std::to_string(i));
    return names;
}

// Element types the templates name; their code lives with the elements, so a world without
// them only reports them unknown. Any other complaint while building is a fault of the asset.
const std::set<std::string> kElementTypes = {"Acc",        "Gold",        "Fire",         "CheckPoint",
                                             "EndPoint",   "RushBoard",   "RushBoardCup", "DropBlock",
                                             "DropPlayer", "DropReset",   "Rotate",       "ModelRotate",
                                             "Water",      "ReversePort", "TransformPort"};

class TrackAssetsTest : public testing::GameFixture {
  protected:
    std::string Trouble() const {
        for (const auto& m : log_.messages) {
            if (m.kind == engine::LogKind::Log) continue;
            bool element = false;
            for (const auto& type : kElementTypes)
                element = element || m.text.rfind("unknown component type \"" + type + "\"", 0) == 0;
            if (!element) return m.text;
        }
        return {};
    }
    static std::vector<engine::Collider*> TrackColliders(SceneObject* root) {
        std::vector<engine::Collider*> out;
        for (auto* c : root->GetComponentsInChildren<engine::Collider>(true))
            if (c->Owner()->Layer() == kTrackLayer) out.push_back(c);
        return out;
    }
};

TEST_F(TrackAssetsTest, EveryPieceBuildsWithPortsAndTrackCollidersAssetGuard) {
    const auto names = TrackPieceNames();
    ASSERT_EQ(names.size(), 48u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        log_.messages.clear();
        auto tmpl = world_.Resources().LoadTemplate(name);
        ASSERT_NE(tmpl, nullptr) << "missing from the resources";
        EXPECT_EQ(tmpl->data.value("name", ""), name);
        SceneObject* piece = world_.Instantiate(*tmpl);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(Trouble(), "");
        // The builder reads the ports as direct children; a port nested deeper is not found.
        SceneObject* left = piece->FindChild("LeftPort");
        SceneObject* right = piece->FindChild("RightPort");
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // The track runs towards +x: the next piece joins ahead of where this one began.
        EXPECT_GT(right->GetTransform().LocalPosition().x, left->GetTransform().LocalPosition().x + 1.f);
        EXPECT_FALSE(TrackColliders(piece).empty());
    }
}

// The gold rays and the runners meet the floor at both joins: a piece whose ports float off its
// floor, or whose floor has no collider, leaves a hole where two pieces meet.
TEST_F(TrackAssetsTest, FloorUnderBothPortsAssetGuard) {
    auto& physics = world_.Service<engine::Physics>();
    float laneZ = 0;
    for (const std::string& name : TrackPieceNames()) {
        SCOPED_TRACE(name);
        SceneObject* piece = world_.Instantiate(name);
        ASSERT_NE(piece, nullptr);
        // Each piece on a lane of its own, so no ray meets another piece.
        laneZ += 20.f;
        piece->GetTransform().SetPosition({0, 0, laneZ});
        const engine::Vec3 left = piece->FindChild("LeftPort")->GetTransform().Position();
        const engine::Vec3 right = piece->FindChild("RightPort")->GetTransform().Position();
        for (const auto& [port, inward] : {std::pair{left, 0.3f}, std::pair{right, -0.3f}}) {
            engine::RaycastHit hit;
            const engine::Vec3 origin(port.x + inward, 100.f, port.z);
            ASSERT_TRUE(physics.Raycast(origin, {0, -1, 0}, &hit, engine::kUnlimited,
                                        engine::kDefaultRaycastLayers, engine::TriggerQuery::Ignore));
            EXPECT_EQ(hit.collider->Owner()->Layer(), kTrackLayer);
            EXPECT_NEAR(hit.point.y, port.y, 0.05f) << "at x " << origin.x;
        }
    }
}

TEST_F(TrackAssetsTest, GoldAndAcceleratorAreTriggersAssetGuard) {
    for (const std::string name : {"Gold", "Acc"}) {
        SCOPED_TRACE(name);
        log_.messages.clear();
        SceneObject* item = world_.Instantiate(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Trouble(), "");
        auto* collider = item->GetComponent<engine::Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->IsTrigger());
    }
}

// The run-out's boards read from the race camera only through their labels: each board must
// carry one, showing its own bonus, and the bonuses rise towards the cup.
TEST_F(TrackAssetsTest, EveryRushBoardShowsItsRisingBonusOnItsLabelAssetGuard) {
    SceneObject* piece = world_.Instantiate("RushBorad1");
    ASSERT_NE(piece, nullptr);
    RunFrames(1);
    const auto boards = piece->GetComponentsInChildren<RushBoard>(true);
    ASSERT_GE(boards.size(), 2u);
    int32_t previous = 0;
    for (RushBoard* board : boards) {
        SCOPED_TRACE(board->Owner()->Name());
        ASSERT_NE(board->uiPanel, nullptr);
        ASSERT_NE(board->uiPanel->UI(), nullptr);
        engine::ui::GObject* bonus = board->uiPanel->UI()->GetChild("n1");
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->Text(), std::to_string(board->Gold));
        EXPECT_GT(board->Gold, previous);
        previous = board->Gold;
    }
}

// Collects the component types a template tree names, following embedded templates.
void NamedTypes(engine::Resources& resources, const nlohmann::json& node, std::set<std::string>& out) {
    if (!node.is_object()) return;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
        out.insert(t->get<std::string>());
        if (auto tmpl = resources.LoadTemplate(t->get<std::string>())) NamedTypes(resources, tmpl->data, out);
    }
    if (auto list = node.find("components"); list != node.end() && list->is_array())
        for (const auto& c : *list)
            if (c.is_object() && c.contains("type") && c["type"].is_string())
                out.insert(c["type"].get<std::string>());
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
        for (const auto& k : *kids)
            NamedTypes(resources, k, out);
}

// The modules between them show every element at least once; a rework that drops the last
// pool or conveyor leaves that element's code without a track to run on.
TEST_F(TrackAssetsTest, ModulesUseEveryElementAssetGuard) {
    std::set<std::string> named;
    for (const std::string& name : TrackPieceNames())
        if (name.find("跑道模块") == 0)
            NamedTypes(world_.Resources(), world_.Resources().LoadTemplate(name)->data, named);
    for (const std::string type : {"Acc", "Gold", "Fire", "Water", "ReversePort", "TransformPort",
                                   "DropBlock", "DropPlayer", "DropReset", "Rotate"})
        EXPECT_TRUE(named.count(type)) << type << " appears in no module";
}

// A tier entry selects a module by the letter and the number after it (A7 is 跑道模块A7);
// an entry the builder cannot resolve drops a piece out of a level.
TEST_F(TrackAssetsTest, SceneConfigTiersNameExistingModulesAssetGuard) {
    SceneConfig config;
    const auto text = world_.Resources().LoadText("SceneConfig");
    ASSERT_TRUE(text && config.Read(*text));
    std::set<std::string> used;
    for (const std::string tier : {"1", "2", "3"}) {
        SCOPED_TRACE("tier " + tier);
        ASSERT_TRUE(config.configDic.count(tier));
        const auto& entries = config.configDic.at(tier);
        EXPECT_FALSE(entries.empty());
        for (const std::string& entry : entries) {
            SCOPED_TRACE(entry);
            const size_t a = entry.find('A');
            const size_t at = a != std::string::npos ? a : entry.find('B');
            ASSERT_NE(at, std::string::npos) << "names neither family";
            const std::string digits = entry.substr(at + 1);
            ASSERT_FALSE(digits.empty());
            ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
            const int number = std::stoi(digits);
            EXPECT_GE(number, 1);
            EXPECT_LE(number, 20);
            const std::string module = std::string("跑道模块") + entry[at] + digits;
            EXPECT_NE(world_.Resources().LoadTemplate(module), nullptr) << module;
            used.insert(module);
        }
    }
    // The long tutorial modules of levels 1 and 2 stay out of the tiers: drawn into a mix they
    // would stretch that level far past its race time. Every other module reaches some level
    // through the tiers.
    for (const char* tutorial : {"跑道模块A4", "跑道模块A9"})
        EXPECT_FALSE(used.count(tutorial)) << tutorial << " is drawn into the mixes";
    EXPECT_EQ(used.size(), 38u);
}

}  // namespace
}  // namespace game
