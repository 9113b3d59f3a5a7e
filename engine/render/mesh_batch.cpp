#include "engine/render/mesh_batch.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"

namespace engine {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
}

// Which instance this is: one made where another was destroyed has another.
uint64_t Identity(const Trackable& t) {
    return uint64_t(t.RefSlot()) << 32 | t.RefGeneration();
}

// Where a part sits relative to the batch's object: which objects lie between them and how often
// each one's transform was set. Any move or new parent on the way changes it; the object's own
// moves don't.
uint64_t Placement(const Transform* t, const Transform* top) {
    uint64_t h = 1;
    for (; t && t != top; t = t->ParentTransform())
        h = Mix(Mix(h, Identity(t->Owner())), t->Version());
    return h;
}

// The part's matrix in the batch object's space, from the local matrices on the way up: the
// object's own pose stays out, so that the batch need not change when only the object moves.
Mat4 RelativeMatrix(const Transform& t, const Transform& top) {
    Mat4 m = &t == &top ? Mat4(1.f) : t.LocalMatrix();
    if (&t != &top)
        for (const Transform* p = t.ParentTransform(); p && p != &top; p = p->ParentTransform())
            m = p->LocalMatrix() * m;
    return m;
}

}  // namespace

void MeshBatch::OnEnable() {
    RenderLists::Add(GetWorld().Service<RenderSystem>().Live().batches, this);
}

void MeshBatch::OnDisable() {
    if (auto* system = GetWorld().FindService<RenderSystem>())
        RenderLists::Remove(system->Live().batches, this);
}

void MeshBatch::FindParts(const SceneObject& object, bool top) {
    if (!object.ActiveInHierarchy()) return;
    if (!top)
        if (const MeshBatch* inner = object.GetComponent<MeshBatch>(); inner && inner->Enabled()) return;
    object.GetComponents<MeshRenderer>(found_);
    for (size_t i = 0; i < object.ChildCount(); ++i)
        FindParts(*object.Child(i), false);
}

bool MeshBatch::Matches(const Built& built) const {
    if (found_.size() != built.parts.size()) return false;
    for (size_t i = 0; i < found_.size(); ++i) {
        const Part& p = built.parts[i];
        const MeshRenderer& r = *found_[i];
        if (p.renderer != &r || p.identity != Identity(r) || p.mesh != foundMeshes_[i] ||
            p.placement != foundPlacements_[i] || !(p.color == r.color) || p.lit != r.lit ||
            p.texture != r.texture)
            return false;
    }
    return true;
}

void MeshBatch::Build(Built& into) {
    ++builds_;
    std::vector<Part>& parts = into.parts;
    std::vector<Group>& groups = into.groups;
    parts.resize(found_.size());
    groups.clear();
    struct Pieces {
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices, colors;
    };
    std::vector<Pieces> pieces;
    const Transform& top = GetTransform();
    for (size_t i = 0; i < found_.size(); ++i) {
        const MeshRenderer& r = *found_[i];
        parts[i] = {&r, Identity(r), foundMeshes_[i], r.color, r.lit, r.texture, foundPlacements_[i]};
        size_t g = 0;
        while (g < groups.size() && groups[g].texture != r.texture)
            ++g;
        if (g == groups.size()) {
            groups.push_back({r.texture, nullptr});
            pieces.emplace_back();
        }
        Pieces& out = pieces[g];
        const Mat4 m = RelativeMatrix(r.GetTransform(), top);
        const glm::mat3 normals = glm::inverseTranspose(glm::mat3(m));
        const uint32_t color = r.color.PackRgba8();
        const Mesh& mesh = *foundMeshes_[i];
        const uint32_t first = uint32_t(out.vertices.size());
        for (const MeshVertex& v : mesh.Vertices()) {
            // An unlit part keeps no normal: the shader lights only vertices that have one.
            out.vertices.push_back(
                {Vec3(m * glm::vec4(v.position, 1.f)), r.lit ? normals * v.normal : Vec3(0.f), v.uv});
            out.colors.push_back(color);
        }
        for (uint32_t index : mesh.Indices())
            out.indices.push_back(first + index);
    }
    for (size_t g = 0; g < groups.size(); ++g)
        groups[g].mesh = std::make_shared<const Mesh>(
            std::move(pieces[g].vertices), std::move(pieces[g].indices), std::move(pieces[g].colors));
}

void MeshBatch::Collect(const ViewContext& context, ViewFrame& frame) {
    const SceneObject& object = *Owner();
    const int layer = object.Layer();
    found_.clear();
    FindParts(object, true);
    // Only the opaque parts with something to draw, on the object's layer, join.
    size_t kept = 0;
    foundMeshes_.resize(found_.size());
    foundPlacements_.resize(found_.size());
    for (MeshRenderer* r : found_) {
        if (!r->IsActiveAndEnabled() || r->transparent || r->Owner()->Layer() != layer) continue;
        std::shared_ptr<const Mesh> mesh = r->MeshFor(context, r->GetTransform().LocalToWorld());
        if (!mesh) continue;
        foundMeshes_[kept] = std::move(mesh);
        foundPlacements_[kept] = Placement(&r->GetTransform(), &GetTransform());
        found_[kept++] = r;
    }
    found_.resize(kept);
    foundMeshes_.resize(kept);
    foundPlacements_.resize(kept);
    Built* use = nullptr;
    for (Built& b : built_)
        if (Matches(b)) {
            use = &b;
            break;
        }
    if (!use) {
        if (built_.size() < kKept) {
            use = &built_.emplace_back();
        } else {
            use = &built_.front();
            for (Built& b : built_)
                if (b.lastUse < use->lastUse) use = &b;
        }
        Build(*use);
    }
    use->lastUse = ++uses_;
    for (MeshRenderer* r : found_)
        r->batchedIn_ = context.gather;

    const Mat4 model = GetTransform().LocalToWorld();
    for (const Group& g : use->groups) {
        if (!context.Sees(g.mesh->LocalBounds().Transformed(model))) continue;
        DrawItem item;
        item.mesh = g.mesh;
        item.model = model;
        if (!g.texture.empty() && context.resources)
            item.texture = Pictures::Get(*context.resources, g.texture);
        const Vec3 centre = Vec3(model * glm::vec4(g.mesh->LocalBounds().Center(), 1.f));
        item.distance = context.orthographic
                            ? glm::dot(centre - context.cameraPosition, context.cameraForward)
                            : glm::length(centre - context.cameraPosition);
        frame.opaque.push_back(std::move(item));
    }
}

}  // namespace engine
