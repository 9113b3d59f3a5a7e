#include "engine/render/mesh_renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"

namespace engine {

void Renderer::OnEnable() {
    RenderLists::Add(GetWorld().Service<RenderSystem>().Live().renderers, this);
}
void Renderer::OnDisable() {
    // Looks the service up without insisting on it, so disabling does nothing when there is no
    // render system.
    if (auto* system = GetWorld().FindService<RenderSystem>())
        RenderLists::Remove(system->Live().renderers, this);
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> m) {
    resolved_ = std::move(m);
    // Recording the current name makes GetMesh treat this mesh as up to date until the name
    // changes.
    resolvedName_ = mesh;
    fromCode_ = true;
}

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
    const bool custom = mesh == "Custom";
    // Custom lists are compared by their counts, not their contents, and not at all while a mesh
    // from code is in place.
    const bool stale =
        resolvedName_ != mesh ||
        (custom && !fromCode_ &&
         (resolvedVertexCount_ != vertices.size() || resolvedTriangleCount_ != triangles.size()));
    if (!stale) return resolved_;
    // Renaming the mesh hands control back to the name.
    fromCode_ = false;
    // Stored before the lookup, so an unknown name is logged once and then yields null quietly
    // until it changes.
    resolvedName_ = mesh;
    resolvedVertexCount_ = vertices.size();
    resolvedTriangleCount_ = triangles.size();
    if (custom) {
        resolved_ = Mesh::FromTriangles(vertices, triangles);
    } else {
        resolved_ = Mesh::Primitive(mesh);
        if (!resolved_)
            Log::Error("unknown mesh \"" + mesh + "\" on " + (Owner() ? Owner()->Name() : std::string("?")));
    }
    return resolved_;
}

Bounds MeshRenderer::LocalBounds() const {
    auto m = GetMesh();
    return m ? m->LocalBounds() : Bounds{};
}

Bounds MeshRenderer::WorldBounds() const {
    Bounds local = LocalBounds();
    // With no geometry the box shrinks to the object's position, but is not marked empty.
    if (local.empty) return Bounds::FromMinMax(GetTransform().Position(), GetTransform().Position());
    return local.Transformed(GetTransform().LocalToWorld());
}

namespace {

// Round primitives get the detail of their size on screen, judged by their largest axis.
std::shared_ptr<const Mesh> WithDetail(std::shared_ptr<const Mesh> m, const ViewContext& context,
                                       const Mat4& model) {
    const bool sphere = m == Mesh::Sphere(), capsule = !sphere && m == Mesh::Capsule();
    if (!sphere && !capsule) return m;
    const float scale =
        std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float pixels = context.PixelDiameter(Vec3(model[3]), 0.5f * scale);
    return sphere ? Mesh::SphereFor(pixels) : Mesh::CapsuleFor(pixels);
}

}  // namespace

std::shared_ptr<const Mesh> MeshRenderer::MeshFor(const ViewContext& context, const Mat4& model) const {
    auto m = GetMesh();
    if (!m || m->Indices().empty()) return nullptr;
    return WithDetail(std::move(m), context, model);
}

void MeshRenderer::Collect(const ViewContext& context, ViewFrame& frame) const {
    if (context.gather != 0 && batchedIn_ == context.gather) return;
    auto m = GetMesh();
    if (!m || m->Indices().empty()) return;
    DrawItem item;
    item.model = GetTransform().LocalToWorld();
    if (!context.Sees(m->LocalBounds().Transformed(item.model))) return;
    item.mesh = WithDetail(std::move(m), context, item.model);
    item.color = color;
    if (!texture.empty() && context.resources) item.texture = Pictures::Get(*context.resources, texture);
    item.lit = lit;
    item.sortingOrder = sortingOrder;
    const Vec3 centre = Vec3(item.model[3]);
    item.distance = context.orthographic ? glm::dot(centre - context.cameraPosition, context.cameraForward)
                                         : glm::length(centre - context.cameraPosition);
    (transparent ? frame.blended : frame.opaque).push_back(std::move(item));
}

}  // namespace engine
