/*
 * Turns a list of points into a camera-facing ribbon of triangles. Collect takes the points in
 * world space, closes the loop if asked, drops what the view cannot see, gives each point a
 * sideways offset and joins neighbouring points with two triangles. The finished unlit item goes
 * to the frame's blended list with a distance from the camera.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/render/render_frame.h"

namespace engine {

void LineRenderer::SetPosition(int index, const Vec3& p) {
    // An index outside the list is ignored and never grows it, so the count must be set first.
    if (index >= 0 && index < int(positions.size())) positions[size_t(index)] = p;
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    const Mat4 m = GetTransform().LocalToWorld();
    for (const Vec3& p : positions)
        out.push_back(Vec3(m * glm::vec4(p, 1)));
    return out;
}

Bounds LineRenderer::WorldBounds() const {
    Bounds b;
    for (const Vec3& p : WorldPositions())
        b.Encapsulate(p);
    // Padding an empty box would turn it into a real one around the origin.
    if (b.empty) return b;
    const Vec3 pad(width * 0.5f);
    return Bounds::FromMinMax(b.min - pad, b.max + pad);
}

void LineRenderer::Collect(const ViewContext& context, ViewFrame& frame) const {
    std::vector<Vec3> points = WorldPositions();
    // Three points become four, so the last segment leads back to the start.
    if (loop && points.size() > 2) points.push_back(points.front());
    if (points.size() < 2 || width <= 0) return;
    if (!context.Sees(WorldBounds())) return;
    DrawItem item;
    item.lit = false;
    item.fog = false;
    item.sortingOrder = sortingOrder;
    const uint32_t packed = color.PackRgba8();
    const float half = width * 0.5f;
    // Each point's side offset is across the line's local direction and the view ray.
    std::vector<Vec3> sides(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // End points stand in for their missing neighbour: of four points, the first uses 0 and 1,
        // the second 0 and 2.
        const Vec3 prev = points[i == 0 ? 0 : i - 1], next = points[i + 1 < points.size() ? i + 1 : i];
        Vec3 tangent = next - prev;
        if (glm::length(tangent) < 1e-9f) tangent = Vec3(1, 0, 0);
        const Vec3 toEye = context.orthographic ? -context.cameraForward : context.cameraPosition - points[i];
        Vec3 side = glm::cross(glm::normalize(tangent), toEye);
        // A line pointing straight at the eye has no sideways direction, so world Y and then Z
        // stand in; normalising a zero vector would give NaN.
        if (glm::length(side) < 1e-9f) side = glm::cross(glm::normalize(tangent), Vec3(0, 1, 0));
        if (glm::length(side) < 1e-9f) side = Vec3(0, 0, 1);
        sides[i] = glm::normalize(side) * half;
    }
    item.vertices = frame.TakeVertexList();
    item.vertices.reserve((points.size() - 1) * 6);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // Both segments at a joint use the same side offset, so their edges meet without a gap.
        const ColorVertex a{points[i] - sides[i], {0, 0}, packed}, b{points[i] + sides[i], {0, 1}, packed};
        const ColorVertex c{points[i + 1] + sides[i + 1], {1, 1}, packed},
            d{points[i + 1] - sides[i + 1], {1, 0}, packed};
        item.vertices.insert(item.vertices.end(), {a, b, c, a, c, d});
    }
    const Bounds bounds = WorldBounds();
    item.distance = context.orthographic
                        ? glm::dot(bounds.Center() - context.cameraPosition, context.cameraForward)
                        : glm::length(bounds.Center() - context.cameraPosition);
    frame.blended.push_back(std::move(item));
}

}  // namespace engine
