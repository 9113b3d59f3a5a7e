#pragma once
// Draws a mesh with one material: a primitive by name, a faceted mesh from a template's
// vertex list, or a mesh given by code.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
  public:
    // "Box", "Sphere", "Cylinder", "Capsule", "Quad", or "Custom" for `vertices` and `triangles`.
    std::string mesh = "Box";
    Color color{1, 1, 1, 1};
    std::string texture;  // picture name; empty for none
    bool lit = true;
    bool transparent = false;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    // A mesh from code replaces the named one until the name changes.
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    std::shared_ptr<const Mesh> GetMesh() const;
    Bounds LocalBounds() const;
    Bounds WorldBounds() const override;
    void Collect(const ViewContext& context, ViewFrame& frame) const override;
    // The mesh drawn at `model` in this view (round primitives by their size on screen); nullptr
    // when there is nothing to draw.
    std::shared_ptr<const Mesh> MeshFor(const ViewContext& context, const Mat4& model) const;

  private:
    friend class MeshBatch;
    // The gathering whose batch draws this renderer (ViewContext::gather); the batch sets it.
    uint64_t batchedIn_ = 0;
    mutable std::shared_ptr<const Mesh> resolved_;
    mutable std::string resolvedName_;
    mutable size_t resolvedVertexCount_ = 0;
    mutable size_t resolvedTriangleCount_ = 0;
    mutable bool fromCode_ = false;
};

}  // namespace engine
