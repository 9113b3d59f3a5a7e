/*
 * Covers the path from a template's JSON to a component's fields in two stages. First ReadField is
 * tried on single values, through a helper that returns both the verdict and what the field holds
 * afterwards. Then a registry creates a component by its registered name and sets its fields from
 * a whole JSON object. The rule throughout the first part is that a refused value leaves the field
 * as it was.
 */
#include "engine/core/component_registry.h"

#include <gtest/gtest.h>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Does the field take this JSON, and what does it hold afterwards?
template <class T>
std::pair<bool, T> Read(const json& j, T start) {
    // Works on a copy of the start value, so the returned pair shows whether a refused read
    // changed anything.
    T value = start;
    const bool ok = ReadField(j, value);
    return {ok, value};
}

// Underlying values run from 0 to 2, so the number 2 reads as Right; the name "Right" is refused.
enum class Lane { Left, Middle, Right };

TEST(FieldValues, ATemplateValueIsTakenOnlyWhenTheFieldCanHoldIt) {
    using P = std::pair<bool, int>;
    EXPECT_EQ(Read(json(7), 0), P(true, 7));
    EXPECT_EQ(Read(json(-7), 0), P(true, -7));
    // The JSON library stores a parsed 7 as unsigned but a 7 built from an int as signed, so both
    // forms are tried here and for -1 below.
    EXPECT_EQ(Read(json::parse("7"), 0), P(true, 7));
    EXPECT_EQ(Read(json(7.5), 1), P(false, 1));
    EXPECT_EQ(Read(json("7"), 1), P(false, 1));
    EXPECT_EQ(Read(json(true), 1), P(false, 1));
    EXPECT_EQ(Read(json(nullptr), 1), P(false, 1));
    // An int ends at 2147483647, so this must be refused and not wrapped round to a negative
    // number.
    EXPECT_EQ(Read(json::parse("3000000000"), 1), P(false, 1));
    EXPECT_EQ(Read(json::parse("-3000000000"), 1), P(false, 1));
    EXPECT_EQ(Read(json::parse("-1"), 5u), (std::pair<bool, unsigned>(false, 5u)));
    EXPECT_EQ(Read(json(-1), 5u), (std::pair<bool, unsigned>(false, 5u)));
    EXPECT_EQ(Read(json::parse("4294967295"), 5u), (std::pair<bool, unsigned>(true, 4294967295u)));
    // 300 would become 44 if it were cut down to 8 bits.
    EXPECT_EQ(Read(json(300), uint8_t(1)), (std::pair<bool, uint8_t>(false, 1)));
    EXPECT_EQ(Read(json::parse("-9000000000"), int64_t(0)), (std::pair<bool, int64_t>(true, -9000000000)));

    EXPECT_EQ(Read(json(2), 0.f), (std::pair<bool, float>(true, 2.f)));
    EXPECT_EQ(Read(json(0.25), 0.f), (std::pair<bool, float>(true, 0.25f)));
    EXPECT_EQ(Read(json(false), 1.f), (std::pair<bool, float>(false, 1.f)));
    EXPECT_EQ(Read(json(true), false), (std::pair<bool, bool>(true, true)));
    EXPECT_EQ(Read(json(1), false), (std::pair<bool, bool>(false, false)));
    EXPECT_EQ(Read(json("猪"), std::string("x")), (std::pair<bool, std::string>(true, "猪")));
    EXPECT_EQ(Read(json(5), std::string("x")), (std::pair<bool, std::string>(false, "x")));
    EXPECT_EQ(Read(json(2), Lane::Left), (std::pair<bool, Lane>(true, Lane::Right)));
    EXPECT_EQ(Read(json("Right"), Lane::Left), (std::pair<bool, Lane>(false, Lane::Left)));

    EXPECT_EQ(Read(json::parse("[1, 2]"), Vec2(0)), (std::pair<bool, Vec2>(true, Vec2(1, 2))));
    EXPECT_EQ(Read(json::parse("[1, 2]"), Vec3(9)), (std::pair<bool, Vec3>(false, Vec3(9))));
    EXPECT_EQ(Read(json::parse("[1, \"2\", 3]"), Vec3(9)), (std::pair<bool, Vec3>(false, Vec3(9))));
    EXPECT_EQ(Read(json::parse("[]"), std::vector<int>{1}), (std::pair<bool, std::vector<int>>(true, {})));
    EXPECT_EQ(Read(json::parse("[[1, 2], [3, 4]]"), std::vector<Vec2>{}),
              (std::pair<bool, std::vector<Vec2>>(true, {{1, 2}, {3, 4}})));
    // The first point is good and the second is short. The list must not be left half filled, so
    // the old {5, 5} stays.
    EXPECT_EQ(Read(json::parse("[[1, 2], [3]]"), std::vector<Vec2>{{5, 5}}),
              (std::pair<bool, std::vector<Vec2>>(false, {{5, 5}})));
}

// A family of components sharing tunables through a base class.
class Shape : public Component {
  public:
    // Both members belong to the base class, and Ball is registered with them as its own fields.
    int order = 0;
    std::string colour = "white";
};
class Ball : public Shape {
  public:
    float radius = 1;
};

TEST(ComponentRegistry, CreatesByNameAndSetsFieldsIncludingInheritedOnes) {
    ComponentRegistry registry;
    // Since order is inherited, &Ball::order has the type of a pointer to a Shape member, just
    // like &Shape::colour. Field has to accept such a pointer for a Ball.
    registry.Register<Ball>("Ball")
        .Field("radius", &Ball::radius)
        .Field("order", &Ball::order)
        .Field("colour", &Shape::colour);
    EXPECT_TRUE(registry.Has("Ball"));
    // Registering Ball does not register its base: Shape has no name here, cannot be created, and
    // gives an empty name below.
    EXPECT_FALSE(registry.Has("Shape"));
    EXPECT_EQ(registry.Create("Shape"), nullptr);
    auto ball = registry.Create("Ball");
    ASSERT_NE(dynamic_cast<Ball*>(ball.get()), nullptr);
    EXPECT_EQ(registry.NameOf(*ball), "Ball");
    EXPECT_EQ(registry.NameOf(Shape()), "");

    // Recording starts just before the fields are set, so the check for no messages covers that
    // call.
    testing::LogRecorder log;
    registry.SetFields(
        *ball, "Ball",
        json{{"type", "Ball"}, {"enabled", false}, {"radius", 2.5}, {"order", 3}, {"colour", "red"}});
    const auto& b = static_cast<const Ball&>(*ball);
    EXPECT_EQ(b.radius, 2.5f);
    EXPECT_EQ(b.order, 3);
    EXPECT_EQ(b.colour, "red");
    EXPECT_TRUE(log.messages.empty());  // "type" and "enabled" are not fields
}

}  // namespace
}  // namespace engine
