// The piece table as the bot and the track preview read it: what a piece asks, and what a stretch
// of pieces costs each shape beyond the open ground of the table's rows.
#include "game/diagnostics/piece_legs.h"

#include <gtest/gtest.h>

#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

class PieceLegsTest : public testing::GameFixture {};

TEST_F(PieceLegsTest, AStretchCostsEachShapeItsPiecesBeyondTheOpenGround) {
    PieceLegs table(world_);
    ASSERT_TRUE(table.Read(R"({
        "open": [5, 15, null, 5, 6, 6, 6],
        "pieces": {
            "Tunnel": {"asks": "zigzag", "why": "low roof", "times": [9, 20, null, 9.5, 8.5, 8, 8.2]},
            "Bridge": {"asks": "short", "times": [14, 12, null, 14, 18, 14.5, 17],
                       "sentBack": [false, false, false, false, false, true, false]}
        }})"));
    ASSERT_NE(table.Find("Tunnel"), nullptr);
    EXPECT_EQ(table.Find("Tunnel")->asks, "zigzag");
    EXPECT_EQ(table.Find("Tunnel")->why, "low roof");
    EXPECT_FALSE(table.Find("Tunnel")->times[2]);
    EXPECT_EQ(table.Find("Start"), nullptr);

    std::array<double, kStrokeShapeCount> cost{};
    for (const char* piece : {"Tunnel", "Bridge", "Start"})
        table.AddCrossing(piece, cost);
    EXPECT_DOUBLE_EQ(cost[0], 4 + 9);                // flat bar
    EXPECT_DOUBLE_EQ(cost[1], 5 + -3);               // the short bar gains on the bridge
    EXPECT_GE(cost[2], 2 * PieceLegs::kNotCrossed);  // never crosses: out of the running
    EXPECT_DOUBLE_EQ(cost[5], 2 + 8.5 + PieceLegs::kSentBackCost);  // zigzag, burned on the bridge
    EXPECT_TRUE(table.Find("Bridge")->sentBack[5]);
    EXPECT_FALSE(table.Find("Tunnel")->sentBack[5]);
}

TEST_F(PieceLegsTest, TheGamesTableNamesEveryModuleAndCheckPoint) {
    const PieceLegs& table = PieceLegs::Of(world_);
    for (const char* family : {"A", "B"})
        for (int i = 1; i <= 20; ++i) {
            const std::string name = std::string("跑道模块") + family + std::to_string(i);
            const PieceLegs::Piece* piece = table.Find(name);
            ASSERT_NE(piece, nullptr) << name;
            EXPECT_TRUE(StrokeShapeByKey(piece->asks)) << name << " asks for " << piece->asks;
        }
    EXPECT_NE(table.Find("检查点1"), nullptr);
    EXPECT_NE(table.Find("检查点2"), nullptr);
}

TEST_F(PieceLegsTest, TextThatIsNoTableIsRefused) {
    PieceLegs table(world_);
    for (const char* text : {"", "[]", "{\"pieces\": []}", "{not json"})
        EXPECT_FALSE(table.Read(text)) << text;
}

}  // namespace
}  // namespace game
