#include "engine/render/mesh.h"

#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Atomic, so meshes made on different threads still get different ids. Counting starts at 1.
std::atomic<uint64_t> g_nextMeshId{1};

constexpr int kRoundSegments = 32;  // around the Y axis
constexpr int kSphereRings = 16;    // pole to pole

// Collects vertices and indices for one mesh. Vertices must be added before a triangle names them,
// because the winding test reads their positions.
class Builder {
  public:
    uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        vertices.push_back({p, n, uv});
        return uint32_t(vertices.size() - 1);
    }
    // Emits the triangle with the winding that makes its face normal agree with `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
        const Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
        // Swapping two corners reverses the face. With a (0,0,0), b (0,1,0), c (1,0,0) and outward
        // +Z, the cross product is (0,0,-1), the dot product is -1, and b and c change places. A
        // zero-area triangle gives 0 and stays as it is.
        if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // Corners go round the edge in order, either way; the split runs from a to c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vec3& outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }
    std::shared_ptr<const Mesh> Build() {
        // The lists are moved out, so a builder serves for one mesh.
        return std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    }

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

std::shared_ptr<const Mesh> MakeBox() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.f, -1.f}) {
            const Vec3 n = axes[axis] * sign;
            // The other two axes follow in cyclic order: for Y they are Z and X. The corner order
            // suits the positive face, and Quad turns the triangles of the negative one. Each face
            // has four vertices of its own, 24 in all, so normals stay flat across it.
            const Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const Vec3 c = n * 0.5f;
            const uint32_t i0 = b.Vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
            const uint32_t i1 = b.Vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
            const uint32_t i2 = b.Vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
            const uint32_t i3 = b.Vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
            b.Quad(i0, i1, i2, i3, n);
        }
    }
    return b.Build();
}

// A surface of revolution about Y from a profile of (radius, y, normal) rows, bottom to top.
struct ProfilePoint {
    float radius;
    float y;
    Vec2 normal;  // (radial, y)
};

void AddRevolution(Builder& b, const std::vector<ProfilePoint>& profile, float vScale, float vOffset,
                   int segments = kRoundSegments) {
    const uint32_t first = uint32_t(b.vertices.size());
    const int columns = segments + 1;  // a seam column for the texture's wrap
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s < columns; ++s) {
            const float angle = glm::two_pi<float>() * float(s) / float(segments);
            const Vec3 radial(std::sin(angle), 0, std::cos(angle));
            const Vec3 n = glm::normalize(radial * p.normal.x + Vec3(0, p.normal.y, 0));
            b.Vertex(radial * p.radius + Vec3(0, p.y, 0), n,
                     {float(s) / float(segments), p.y * vScale + vOffset});
        }
    }
    for (size_t row = 0; row + 1 < profile.size(); ++row) {
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = first + uint32_t(row * columns + s);
            const uint32_t c = a + uint32_t(columns);
            const Vec3 mid = (b.vertices[a].normal + b.vertices[c + 1].normal);
            // A pole's row is one point: the triangle along it has no area, but would still cost
            // a vertex fetch and a set-up each (a quarter of a small sphere's triangles).
            if (profile[row].radius > 1e-6f) b.Triangle(a, a + 1, c + 1, mid);
            if (profile[row + 1].radius > 1e-6f) b.Triangle(a, c + 1, c, mid);
        }
    }
}

std::vector<ProfilePoint> HemisphereProfile(float radius, float centreY, bool top,
                                            int rings = kSphereRings / 2) {
    std::vector<ProfilePoint> rows;
    // Both ends are included, so 8 rings give 9 rows.
    for (int i = 0; i <= rings; ++i) {
        // From the pole to the equator for the bottom half, from the equator to the pole on top.
        const float t = float(i) / float(rings);
        const float phi =
            top ? t * glm::half_pi<float>() : -glm::half_pi<float>() + t * glm::half_pi<float>();
        rows.push_back(
            {radius * std::cos(phi), centreY + radius * std::sin(phi), {std::cos(phi), std::sin(phi)}});
    }
    return rows;
}

std::shared_ptr<const Mesh> MakeSphere(int rings, int segments) {
    Builder b;
    // Each half gets half the rings by integer division, so ring counts should be even.
    std::vector<ProfilePoint> rows = HemisphereProfile(0.5f, 0, false, rings / 2);
    std::vector<ProfilePoint> top = HemisphereProfile(0.5f, 0, true, rings / 2);
    // Both halves contain the equator, so the top's copy is skipped: 16 rings give 9 + 8 = 17
    // rows.
    rows.insert(rows.end(), top.begin() + 1, top.end());
    AddRevolution(b, rows, 1, 0.5f, segments);
    return b.Build();
}

// The sign of ny picks the side the disc faces, through both its normals and its winding.
void AddDisc(Builder& b, float y, float radius, float ny) {
    const Vec3 n(0, ny, 0);
    const uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = uint32_t(b.vertices.size());
    for (int s = 0; s < kRoundSegments; ++s) {
        const float angle = glm::two_pi<float>() * float(s) / float(kRoundSegments);
        b.Vertex({radius * std::sin(angle), y, radius * std::cos(angle)}, n,
                 {0.5f + 0.5f * std::sin(angle), 0.5f + 0.5f * std::cos(angle)});
    }
    // The modulo joins the last rim vertex to the first. No seam column is needed, as the texture
    // coordinates go round a circle too.
    for (int s = 0; s < kRoundSegments; ++s)
        b.Triangle(centre, first + uint32_t(s), first + uint32_t((s + 1) % kRoundSegments), n);
}

std::shared_ptr<const Mesh> MakeCylinder() {
    Builder b;
    AddRevolution(b, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, 0.5f, 0.5f);
    // The caps have their own rim vertices, which keeps the edge to the wall sharp.
    AddDisc(b, 1, 0.5f, 1);
    AddDisc(b, -1, 0.5f, -1);
    return b.Build();
}

std::shared_ptr<const Mesh> MakeCapsule(int rings = kSphereRings, int segments = kRoundSegments) {
    Builder b;
    std::vector<ProfilePoint> rows = HemisphereProfile(0.5f, -0.5f, false, rings / 2);
    std::vector<ProfilePoint> top = HemisphereProfile(0.5f, 0.5f, true, rings / 2);
    // Unlike the sphere, both equator rows stay: they lie at y -0.5 and 0.5, and the strip between
    // them is the straight wall.
    rows.insert(rows.end(), top.begin(), top.end());
    AddRevolution(b, rows, 0.5f, 0.5f, segments);
    return b.Build();
}

std::shared_ptr<const Mesh> MakeQuad() {
    Builder b;
    const Vec3 n(0, 0, -1);
    const uint32_t i0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    const uint32_t i1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    const uint32_t i2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    const uint32_t i3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Quad(i0, i1, i2, i3, n);
    return b.Build();
}

}  // namespace

void Bounds::Encapsulate(const Vec3& p) {
    // The first point replaces the zero corners, which would otherwise pull the origin into the
    // box.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

void Bounds::Encapsulate(const Bounds& other) {
    // An empty box still holds zero corners, which must not count as points.
    if (other.empty) return;
    Encapsulate(other.min);
    Encapsulate(other.max);
}

bool Bounds::Contains(const Vec3& p) const {
    // Points on the faces count as inside.
    return !empty && glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
}

Bounds Bounds::Transformed(const Mat4& m) const {
    if (empty) return *this;
    // Centre and extents: the extent along each world axis sums the absolute matrix column parts.
    const Vec3 c = Vec3(m * glm::vec4(Center(), 1));
    const Vec3 e = Extents();
    // A unit box turned 45 degrees about Y has extents 0.5 * 0.707 + 0.5 * 0.707 = 0.707 along X,
    // with no need to transform eight corners.
    Vec3 world(0.f);
    for (int axis = 0; axis < 3; ++axis)
        world += glm::abs(Vec3(m[axis])) * e[axis];
    return FromMinMax(c - world, c + world);
}

Mesh::Mesh() : id_(g_nextMeshId++) {}

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices)
    : vertices_(std::move(vertices)), indices_(std::move(indices)), id_(g_nextMeshId++) {
    // Measured once here; the accessors give out const references, so the box keeps matching the
    // vertices.
    for (const MeshVertex& v : vertices_)
        bounds_.Encapsulate(v.position);
}

Mesh::Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices, std::vector<uint32_t> colors)
    : Mesh(std::move(vertices), std::move(indices)) {
    if (colors.size() == vertices_.size()) colors_ = std::move(colors);
}

std::shared_ptr<const Mesh> Mesh::Box() {
    static const std::shared_ptr<const Mesh> mesh = MakeBox();
    return mesh;
}
std::shared_ptr<const Mesh> Mesh::Sphere() {
    static const std::shared_ptr<const Mesh> mesh = MakeSphere(kSphereRings, kRoundSegments);
    return mesh;
}
namespace {

// Levels of detail of a round shape, finest first, each with the largest size on screen (pixels
// across) it serves: there, its facets cut into the outline by under a pixel (0.9: the depth of a
// facet of angle a on a circle of diameter D is D / 2 * (1 - cos(a / 2))).
struct RoundLevel {
    int rings, segments;
    float upTo;
};
// Segments go by fours, so that every level reaches out as far as the finest along x and z.
constexpr RoundLevel kRoundLevels[] = {{10, 20, 120}, {6, 12, 52}, {4, 8, 24}, {2, 4, 6}};

template <class Make>
std::shared_ptr<const Mesh> RoundFor(float pixelDiameter, const std::shared_ptr<const Mesh>& finest,
                                     Make make) {
    static const auto levels = [&] {
        std::vector<std::shared_ptr<const Mesh>> made;
        for (const RoundLevel& level : kRoundLevels)
            made.push_back(make(level.rings, level.segments));
        return made;
    }();
    if (!(pixelDiameter < kRoundLevels[0].upTo)) return finest;
    size_t i = 0;
    while (i + 1 < std::size(kRoundLevels) && pixelDiameter < kRoundLevels[i + 1].upTo)
        ++i;
    return levels[i];
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::SphereFor(float pixelDiameter) {
    return RoundFor(pixelDiameter, Sphere(),
                    [](int rings, int segments) { return MakeSphere(rings, segments); });
}
std::shared_ptr<const Mesh> Mesh::CapsuleFor(float pixelDiameter) {
    // The capsule's ends are half spheres: the sphere's levels, at the same sizes.
    return RoundFor(pixelDiameter, Capsule(),
                    [](int rings, int segments) { return MakeCapsule(rings, segments); });
}
std::shared_ptr<const Mesh> Mesh::Cylinder() {
    static const std::shared_ptr<const Mesh> mesh = MakeCylinder();
    return mesh;
}
std::shared_ptr<const Mesh> Mesh::Capsule() {
    static const std::shared_ptr<const Mesh> mesh = MakeCapsule();
    return mesh;
}
std::shared_ptr<const Mesh> Mesh::Quad() {
    static const std::shared_ptr<const Mesh> mesh = MakeQuad();
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Primitive(std::string_view name) {
    if (name == "Box" || name == "Cube") return Box();
    if (name == "Sphere") return Sphere();
    if (name == "Cylinder") return Cylinder();
    if (name == "Capsule") return Capsule();
    if (name == "Quad") return Quad();
    return nullptr;
}

std::shared_ptr<const Mesh> Mesh::FromTriangles(const std::vector<Vec3>& positions,
                                                const std::vector<int>& triangles) {
    Builder b;
    // Seven indices make two triangles, and the seventh is left out.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int ia = triangles[i], ib = triangles[i + 1], ic = triangles[i + 2];
        const int n = int(positions.size());
        // A bad index drops its own triangle and the rest still load.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
        const Vec3 a = positions[ia], bp = positions[ib], c = positions[ic];
        const Vec3 cross = glm::cross(bp - a, c - a);
        const float len = glm::length(cross);
        // A triangle with no area has no direction of its own, so it gets an upward normal instead
        // of a division by zero.
        const Vec3 normal = len > 1e-12f ? cross / len : Vec3(0, 1, 0);
        const uint32_t va = b.Vertex(a, normal, {0, 0});
        const uint32_t vb = b.Vertex(bp, normal, {1, 0});
        const uint32_t vc = b.Vertex(c, normal, {0, 1});
        // The author's winding is the outside: keep it as written.
        b.indices.insert(b.indices.end(), {va, vb, vc});
    }
    return b.Build();
}

}  // namespace engine
