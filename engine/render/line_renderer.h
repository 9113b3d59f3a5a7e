#pragma once
// A polyline drawn as a flat ribbon of constant width that turns to face the camera.
#include <vector>

#include "engine/render/color.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
  public:
    std::vector<Vec3> positions;
    float width = 0.1f;  // world units
    Color color{1, 1, 1, 1};
    bool useWorldSpace = true;  // false: positions are in the object's local space
    bool loop = false;

    int PositionCount() const { return int(positions.size()); }
    void SetPositionCount(int count) { positions.resize(size_t(count < 0 ? 0 : count)); }
    void SetPosition(int index, const Vec3& p);
    void SetPositions(std::vector<Vec3> points) { positions = std::move(points); }
    // The points in world space.
    std::vector<Vec3> WorldPositions() const;
    Bounds WorldBounds() const override;
    void Collect(const ViewContext& context, ViewFrame& frame) const override;
};

}  // namespace engine
