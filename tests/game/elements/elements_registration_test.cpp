#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "game/elements/acc.h"
#include "game/elements/drop_block.h"
#include "game/elements/drop_reset.h"
#include "game/elements/gold.h"
#include "game/elements/model_rotate.h"
#include "game/elements/reverse_port.h"
#include "game/elements/rotate.h"
#include "game/elements/rush_board.h"
#include "game/elements/transform_port.h"
#include "game/elements/water.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class ElementRegistrationTest : public testing::ElementFixture {};

// The track templates name the elements and their fields; a misspelt registration would leave
// every piece on its defaults without a word.
TEST_F(ElementRegistrationTest, TemplatesSetEveryElementsFields) {
    const nlohmann::json node = nlohmann::json::parse(R"({
      "name": "Piece",
      "components": [
        {"type": "Acc", "Multiple": 2, "Time": 4},
        {"type": "Gold", "speed": 90},
        {"type": "Fire"}, {"type": "CheckPoint"}, {"type": "EndPoint"}, {"type": "RushBoardCup"},
        {"type": "DropPlayer"},
        {"type": "RushBoard", "Gold": 70},
        {"type": "DropBlock", "Time": 0.25},
        {"type": "DropReset", "dropBlockPos": [[1, 2, 3]]},
        {"type": "Rotate", "RotSpeed": 45, "angle": [0, 10, 0]},
        {"type": "ModelRotate", "RotSpeed": 30},
        {"type": "Water", "density": 2, "g": 10, "waterDrag": 3},
        {"type": "ReversePort", "Force": 40, "isReverse": true},
        {"type": "TransformPort", "LeftPos": [-5, 0, 0], "RightPos": [5, 0, 0], "Offset": [-1, 0, 0], "Speed": 2}
      ]
    })");
    engine::SceneObject* o = world_.Instantiate(engine::Template{"Piece", node});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Components().size(), 15u);
    EXPECT_FLOAT_EQ(o->GetComponent<Acc>()->Multiple, 2);
    EXPECT_FLOAT_EQ(o->GetComponent<Acc>()->Time, 4);
    EXPECT_FLOAT_EQ(o->GetComponent<Gold>()->speed, 90);
    EXPECT_EQ(o->GetComponent<RushBoard>()->Gold, 70);
    EXPECT_FLOAT_EQ(o->GetComponent<DropBlock>()->Time, 0.25f);
    EXPECT_EQ(o->GetComponent<DropReset>()->dropBlockPos, std::vector<Vec3>{Vec3(1, 2, 3)});
    EXPECT_FLOAT_EQ(o->GetComponent<Rotate>()->RotSpeed, 45);
    EXPECT_FLOAT_EQ(o->GetComponent<ModelRotate>()->RotSpeed, 30);
    const Water* water = o->GetComponent<Water>();
    EXPECT_FLOAT_EQ(water->density, 2);
    EXPECT_FLOAT_EQ(water->g, 10);
    EXPECT_FLOAT_EQ(water->waterDrag, 3);
    EXPECT_FLOAT_EQ(o->GetComponent<ReversePort>()->Force, 40);
    EXPECT_TRUE(o->GetComponent<ReversePort>()->isReverse);
    const TransformPort* port = o->GetComponent<TransformPort>();
    EXPECT_EQ(port->LeftPos, Vec3(-5, 0, 0));
    EXPECT_EQ(port->RightPos, Vec3(5, 0, 0));
    EXPECT_EQ(port->Offset, Vec3(-1, 0, 0));
    EXPECT_FLOAT_EQ(port->Speed, 2);
}

}  // namespace
}  // namespace game
