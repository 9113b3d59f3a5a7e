// The track preview builds a level's lanes from the real track templates as a race would, and
// names the pieces it chose, so a designer can look at any level by its number and seed.
#include "game/diagnostics/track_preview.h"

#include <gtest/gtest.h>

#include "game/core/level_override.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

using engine::LogKind;

class TrackPreviewTest : public testing::GameFixture {
  protected:
    // The pieces listed in the log, and the root the lanes were built under.
    std::string Preview(int32_t level, uint32_t seed) {
        world_.Random().Seed(seed);
        world_.Service<LevelOverride>().level = level;
        root_ = world_.CreateObject("GameRoot");
        root_->AddComponent<TrackPreview>();
        RunFrames(2);
        for (const auto& m : log_.messages)
            if (m.text.starts_with("track preview: ")) return m.text;
        return "";
    }
    size_t LanePieces(const char* lane) const {
        engine::SceneObject* level = root_->FindChild("Level");
        engine::SceneObject* found = level ? level->FindChild(lane) : nullptr;
        return found ? found->ChildCount() : 0;
    }
    engine::SceneObject* root_ = nullptr;
};

TEST_F(TrackPreviewTest, BuildsBothLanesOfAnOrdinaryLevelAndNamesItsPieces) {
    const std::string listed = Preview(31, 7);
    EXPECT_TRUE(listed.starts_with("track preview: level 31: 起点")) << listed;
    EXPECT_NE(listed.find("RushBorad1"), std::string::npos) << listed;
    // Start, six weighted modules, two check points, end and rush board, on both lanes.
    EXPECT_EQ(LanePieces("Player1"), 11u);
    EXPECT_EQ(LanePieces("Player2"), 11u);
    for (const auto& m : log_.messages)
        EXPECT_NE(m.kind, LogKind::Error) << m.text;
}

// What each piece asks of the legs, from the piece table: a log line and a sign over the piece
// with the stroke drawn on it, hung apart from the lanes (whose children stay the pieces).
TEST_F(TrackPreviewTest, ShowsTheLegsEachPieceAsksFor) {
    Preview(3, 3);  // 跑道模块B14, then 跑道模块A15
    bool named = false;
    for (const auto& m : log_.messages)
        named = named || m.text.starts_with("track preview: 跑道模块B14 asks for the diagonal: ");
    EXPECT_TRUE(named);
    engine::SceneObject* signs = world_.Find("/PieceAsks");
    ASSERT_NE(signs, nullptr);
    EXPECT_EQ(signs->ChildCount(), 2u);  // the two modules; start, finish and run-out ask nothing
    engine::SceneObject* sign = signs->FindChild("Asks跑道模块B14");
    ASSERT_NE(sign, nullptr);
    EXPECT_NE(sign->FindChild("Stroke1"), nullptr);  // the diagonal: one stroke from its hub
    EXPECT_EQ(sign->FindChild("Stroke2"), nullptr);
    EXPECT_EQ(LanePieces("Player1"), 5u);
}

TEST_F(TrackPreviewTest, AGoldLevelHasOnlyTheHumanLaneWithItsGoldLine) {
    Preview(10, 7);
    EXPECT_EQ(LanePieces("Player1"), 6u);  // five pieces and the gold line's container
    EXPECT_EQ(LanePieces("Player2"), 0u);
    engine::SceneObject* golds = root_->FindDescendant("Golds");
    ASSERT_NE(golds, nullptr);
    EXPECT_GT(golds->ChildCount(), 10u);
}

TEST_F(TrackPreviewTest, TheSameSeedGivesTheSameTrack) {
    const std::string first = Preview(31, 99);
    world_.Destroy(root_);
    RunFrames(1);
    log_.messages.clear();
    EXPECT_EQ(Preview(31, 99), first);
}

}  // namespace
}  // namespace game
