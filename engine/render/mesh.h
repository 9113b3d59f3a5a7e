#pragma once
// Triangle meshes on the CPU side: the unit primitives every template builds with, and simple
// meshes from vertex lists. A back end uploads a mesh once and keeps it while the mesh lives.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// Axis-aligned box. An empty box (no point yet) grows to the first point it encapsulates.
struct Bounds {
    Vec3 min{0.f};
    Vec3 max{0.f};
    bool empty = true;

    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {lo, hi, false}; }
    Vec3 Center() const { return (min + max) * 0.5f; }
    Vec3 Size() const { return max - min; }
    Vec3 Extents() const { return (max - min) * 0.5f; }
    void Encapsulate(const Vec3& p);
    void Encapsulate(const Bounds& other);
    bool Contains(const Vec3& p) const;
    // The box around this box carried through an affine matrix.
    Bounds Transformed(const Mat4& m) const;
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh {
  public:
    Mesh();
    // Triangles wind so that (b - a) x (c - a) points out of the surface.
    Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);
    // With a colour per vertex (R, G, B, A bytes), which tints the draw's colour; one per vertex
    // or none.
    Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices, std::vector<uint32_t> colors);

    const std::vector<MeshVertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    // Empty for a mesh of one colour: the draw's.
    const std::vector<uint32_t>& Colors() const { return colors_; }
    const Bounds& LocalBounds() const { return bounds_; }
    // Unique for the life of the process: back ends key their uploads by it.
    uint64_t Id() const { return id_; }

    // Unit primitives, shared: a box of side 1; a sphere of diameter 1; a cylinder and a
    // capsule of diameter 1 and height 2 along Y; a quad of side 1 in the XY plane facing -Z
    // (towards a camera with identity rotation). All are centred on the origin.
    static std::shared_ptr<const Mesh> Box();
    static std::shared_ptr<const Mesh> Sphere();
    // The unit sphere with as many triangles as a sphere so many pixels across needs: fewer for
    // small and far ones. Sphere() itself for large ones or an unknown size (NaN).
    static std::shared_ptr<const Mesh> SphereFor(float pixelDiameter);
    static std::shared_ptr<const Mesh> Cylinder();
    static std::shared_ptr<const Mesh> Capsule();
    // The same for the capsule, by the diameter of its round part on screen.
    static std::shared_ptr<const Mesh> CapsuleFor(float pixelDiameter);
    static std::shared_ptr<const Mesh> Quad();
    // "Box", "Sphere", "Cylinder", "Capsule", "Quad"; nullptr for anything else.
    static std::shared_ptr<const Mesh> Primitive(std::string_view name);
    // A faceted mesh from positions and index triples (flat normals, one normal per face).
    // Indices out of range or an incomplete last triple are dropped.
    static std::shared_ptr<const Mesh> FromTriangles(const std::vector<Vec3>& positions,
                                                     const std::vector<int>& triangles);

  private:
    std::vector<MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> colors_;
    Bounds bounds_;
    uint64_t id_;
};

}  // namespace engine
