#pragma once
// Seven strokes anyone can repeat, as fractions of the drawing pad (0 0 its top left, 1 1 its
// bottom right): what the shape table races on every piece, and what the autoplay bot draws.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace game {

enum class StrokeShape { FlatBar, ShortBar, Vertical, Diagonal, V, Zigzag, Ring };
constexpr size_t kStrokeShapeCount = 7;

struct StrokeShapeInfo {
    StrokeShape shape;
    std::string_view key;   // one word, for command lines and data files
    std::string_view name;  // as the tables print it
};

constexpr std::array<StrokeShapeInfo, kStrokeShapeCount> kStrokeShapes = {{
    {StrokeShape::FlatBar, "flat", "flat bar"},
    {StrokeShape::ShortBar, "short", "short bar"},
    {StrokeShape::Vertical, "vertical", "vertical"},
    {StrokeShape::Diagonal, "diagonal", "diagonal"},
    {StrokeShape::V, "v", "V"},
    {StrokeShape::Zigzag, "zigzag", "zigzag"},
    {StrokeShape::Ring, "ring", "ring"},
}};

// The points the finger passes through, in order. The ring starts on the left of the pad's
// centre, goes over the top and closes where it began: eight corners 45 degrees apart.
std::vector<engine::Vec2> StrokeShapePoints(StrokeShape shape);

std::optional<StrokeShape> StrokeShapeByKey(std::string_view key);
const StrokeShapeInfo& StrokeShapeOf(StrokeShape shape);

}  // namespace game
