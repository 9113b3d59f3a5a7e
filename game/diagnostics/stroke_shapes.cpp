#include "game/diagnostics/stroke_shapes.h"

#include <cmath>

namespace game {

std::vector<engine::Vec2> StrokeShapePoints(StrokeShape shape) {
    switch (shape) {
        case StrokeShape::FlatBar:
            return {{0.05f, 0.5f}, {0.95f, 0.5f}};
        case StrokeShape::ShortBar:
            return {{0.35f, 0.5f}, {0.65f, 0.5f}};
        case StrokeShape::Vertical:
            return {{0.5f, 0.05f}, {0.5f, 0.95f}};
        case StrokeShape::Diagonal:
            return {{0.1f, 0.9f}, {0.9f, 0.1f}};
        case StrokeShape::V:
            return {{0.1f, 0.2f}, {0.5f, 0.9f}, {0.9f, 0.2f}};
        case StrokeShape::Zigzag:
            return {{0.05f, 0.2f}, {0.27f, 0.8f}, {0.5f, 0.2f}, {0.73f, 0.8f}, {0.95f, 0.2f}};
        case StrokeShape::Ring: {
            std::vector<engine::Vec2> points;
            constexpr float kPi = 3.14159265f;
            for (int k = 0; k <= 8; ++k) {
                // Screen y grows downwards: the top of the ring is the smaller y.
                const float a = kPi - float(k % 8) * kPi / 4.f;
                points.push_back({0.5f + 0.4f * std::cos(a), 0.5f - 0.4f * std::sin(a)});
            }
            return points;
        }
    }
    return {};
}

std::optional<StrokeShape> StrokeShapeByKey(std::string_view key) {
    for (const StrokeShapeInfo& info : kStrokeShapes)
        if (info.key == key) return info.shape;
    return std::nullopt;
}

const StrokeShapeInfo& StrokeShapeOf(StrokeShape shape) {
    for (const StrokeShapeInfo& info : kStrokeShapes)
        if (info.shape == shape) return info;
    return kStrokeShapes[0];
}

}  // namespace game
