/*
 * Recycles the storage of a gathered view and does the view arithmetic that renderers ask for.
 * Reset salvages the vertex lists of the last frame's items, and TakeVertexList hands them out
 * again. A ViewContext copies a camera's matrices, derives six planes from them, and then answers
 * visibility and on-screen size.
 */
#include "engine/render/render_frame.h"

#include <cmath>
#include <limits>

#include "engine/core/transform.h"

namespace engine {

void ViewFrame::Reset() {
    for (auto* list : {&opaque, &blended})
        for (DrawItem& item : *list)
            if (item.vertices.capacity() > 0) {
                item.vertices.clear();
                spareVertexLists_.push_back(std::move(item.vertices));
            }
    // Assigning a fresh ViewFrame would drop these lists' storage, so they step aside and return
    // emptied; clearing them also releases the items' meshes and pictures.
    std::vector<Background> keptBackgrounds = std::move(backgrounds);
    std::vector<DrawItem> keptOpaque = std::move(opaque), keptBlended = std::move(blended);
    std::vector<std::vector<ColorVertex>> keptSpares = std::move(spareVertexLists_);
    *this = ViewFrame();
    keptBackgrounds.clear();
    keptOpaque.clear();
    keptBlended.clear();
    backgrounds = std::move(keptBackgrounds);
    opaque = std::move(keptOpaque);
    blended = std::move(keptBlended);
    spareVertexLists_ = std::move(keptSpares);
}

std::vector<ColorVertex> ViewFrame::TakeVertexList() {
    if (spareVertexLists_.empty()) return {};
    std::vector<ColorVertex> list = std::move(spareVertexLists_.back());
    spareVertexLists_.pop_back();
    return list;
}

ViewContext::ViewContext(const Camera& cam, float aspectRatio, Resources* res)
    : camera(&cam),
      resources(res),
      cameraPosition(cam.GetTransform().Position()),
      cameraForward(cam.GetTransform().Forward()),
      orthographic(cam.orthographic),
      aspect(aspectRatio),
      view(cam.ViewMatrix()),
      projection(cam.ProjectionMatrix(aspectRatio)) {
    // The planes of the view volume from the rows of the combined matrix.
    const Mat4 m = glm::transpose(projection * view);
    // After the transpose m[i] is row i, so -w <= x becomes row 3 + row 0. The planes stay
    // unnormalised, which suits a sign test.
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
}

bool ViewContext::Sees(const Bounds& bounds) const {
    // A context without a camera has no planes filled in, so nothing is culled.
    if (bounds.empty || !camera) return true;
    const Vec3 c = bounds.Center(), e = bounds.Extents();
    for (const glm::vec4& plane : planes) {
        const Vec3 n(plane);
        // The box corner farthest along the plane's normal decides.
        const float reach = glm::dot(glm::abs(n), e);
        if (glm::dot(n, c) + plane.w + reach < 0) return false;
    }
    return true;
}

float ViewContext::PixelDiameter(const Vec3& centre, float radius) const {
    const glm::vec4 clip = projection * (view * glm::vec4(centre, 1.f));
    if (viewportHeight <= 0 || clip.w < 1e-3f) return std::numeric_limits<float>::quiet_NaN();
    // With projection[1][1] = 0.2, w = 1, radius 1 and a viewport 1000 pixels high, this gives 2 *
    // 0.2 * 1000 * 0.5 = 200.
    return 2.f * radius * std::abs(projection[1][1]) / clip.w * viewportHeight * 0.5f;
}

}  // namespace engine
