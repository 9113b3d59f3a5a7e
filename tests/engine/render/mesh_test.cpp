#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

struct PrimitiveCase {
    const char* name;
    Vec3 min, max;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasItsSizeUnitNormalsAndOutwardFaces) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Mesh::Primitive(c.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(mesh->LocalBounds().min, c.min, 1e-5f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(mesh->LocalBounds().max, c.max, 1e-5f)));
    ASSERT_EQ(mesh->Indices().size() % 3, 0u);
    for (const MeshVertex& v : mesh->Vertices())
        EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
    // Culling keeps faces whose winding points out: every face must wind away from the
    // centre of these convex shapes (the quad faces -Z).
    int faces = 0;
    for (size_t i = 0; i < mesh->Indices().size(); i += 3) {
        const Vec3 a = mesh->Vertices()[mesh->Indices()[i]].position;
        const Vec3 b = mesh->Vertices()[mesh->Indices()[i + 1]].position;
        const Vec3 d = mesh->Vertices()[mesh->Indices()[i + 2]].position;
        const Vec3 n = glm::cross(b - a, d - a);
        if (glm::length(n) < 1e-9f) continue;  // the poles' degenerate triangles
        const Vec3 outward = std::string(c.name) == "Quad" ? Vec3(0, 0, -1) : (a + b + d) / 3.f;
        EXPECT_GT(glm::dot(n, outward), 0) << c.name << " face " << i / 3;
        ++faces;
    }
    EXPECT_GT(faces, 0);
}

INSTANTIATE_TEST_SUITE_P(Meshes, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{"Box", Vec3(-0.5f), Vec3(0.5f)},
                                           PrimitiveCase{"Sphere", Vec3(-0.5f), Vec3(0.5f)},
                                           PrimitiveCase{"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A round primitive chosen for a size on screen: its facets may cut into the outline by at most
// about a pixel (the flattening a player would notice), no more triangles for a smaller one, and
// the same faces turned outwards that culling relies on. `core` gives the nearest point of the
// shape's core (its centre, or its axis) to a point: the true surface is 0.5 from it.
void ExpectDetailFollowsSize(std::shared_ptr<const Mesh> (*forSize)(float), Vec3 (*core)(Vec3)) {
    const float sizes[] = {2, 10, 15, 16, 20, 30, 39, 40, 80, 119, 120, 200};
    size_t previous = 0;
    for (float pixels : sizes) {
        auto mesh = forSize(pixels);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GE(mesh->Indices().size(), previous) << pixels << " px";
        previous = mesh->Indices().size();
        float deepest = 0.5f;
        for (size_t i = 0; i < mesh->Indices().size(); i += 3) {
            const Vec3 p[3] = {mesh->Vertices()[mesh->Indices()[i]].position,
                               mesh->Vertices()[mesh->Indices()[i + 1]].position,
                               mesh->Vertices()[mesh->Indices()[i + 2]].position};
            const Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
            if (glm::length(n) < 1e-9f) continue;
            const Vec3 centre = (p[0] + p[1] + p[2]) / 3.f;
            EXPECT_GT(glm::dot(n, centre - core(centre)), 0) << pixels << " px, face " << i / 3;
            for (int e = 0; e < 3; ++e) {
                const Vec3 mid = (p[e] + p[(e + 1) % 3]) * 0.5f;
                deepest = std::min(deepest, glm::length(mid - core(mid)));
            }
        }
        EXPECT_LE((0.5f - deepest) * pixels, 1.5f) << pixels << " px";
    }
}

TEST(MeshTest, SphereDetailFollowsItsSizeOnScreen) {
    ExpectDetailFollowsSize(Mesh::SphereFor, [](Vec3) { return Vec3(0.f); });
    EXPECT_EQ(Mesh::SphereFor(std::nanf("")), Mesh::Sphere());
    EXPECT_LT(Mesh::SphereFor(10)->Indices().size(), Mesh::Sphere()->Indices().size());
}

TEST(MeshTest, CapsuleDetailFollowsItsSizeOnScreen) {
    // Its core is the axis between the centres of its two half spheres.
    ExpectDetailFollowsSize(Mesh::CapsuleFor,
                            [](Vec3 p) { return Vec3(0, std::clamp(p.y, -0.5f, 0.5f), 0); });
    EXPECT_EQ(Mesh::CapsuleFor(std::nanf("")), Mesh::Capsule());
    EXPECT_LT(Mesh::CapsuleFor(10)->Indices().size(), Mesh::Capsule()->Indices().size());
    // The same box whatever the detail: culling and picking see one shape.
    for (float pixels : {10.f, 30.f, 100.f}) {
        EXPECT_EQ(Mesh::CapsuleFor(pixels)->LocalBounds().min, Mesh::Capsule()->LocalBounds().min);
        EXPECT_EQ(Mesh::CapsuleFor(pixels)->LocalBounds().max, Mesh::Capsule()->LocalBounds().max);
    }
}

// A triangle without area draws nothing but still costs its vertices and its set-up, which on a
// small sphere was a quarter of the mesh.
TEST(MeshTest, RoundShapesHaveNoTrianglesWithoutArea) {
    for (float pixels : {4.f, 12.f, 30.f, 80.f, 200.f}) {
        for (const auto& mesh : {Mesh::SphereFor(pixels), Mesh::CapsuleFor(pixels)}) {
            const auto& v = mesh->Vertices();
            const auto& i = mesh->Indices();
            for (size_t t = 0; t < i.size(); t += 3) {
                const Vec3 n = glm::cross(v[i[t + 1]].position - v[i[t]].position,
                                          v[i[t + 2]].position - v[i[t]].position);
                EXPECT_GT(glm::length(n), 1e-6f) << pixels << " px, face " << t / 3;
            }
        }
    }
}

TEST(MeshTest, UnknownPrimitiveIsNull) {
    EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
}

TEST(MeshTest, TrianglesFromATemplateAreFacetedAndSkipBadIndices) {
    const std::vector<Vec3> points = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    // One good triangle, one with an index out of range, one with a negative index, and a
    // dangling pair.
    auto mesh = Mesh::FromTriangles(points, {0, 1, 2, 0, 1, 9, -1, 0, 1, 2, 3});
    ASSERT_EQ(mesh->Indices().size(), 3u);
    // (0,1,0)-(0,0,0) x (1,0,0)-(0,0,0) points along -Z: the written winding decides.
    for (const MeshVertex& v : mesh->Vertices())
        EXPECT_TRUE(glm::all(glm::epsilonEqual(v.normal, Vec3(0, 0, -1), 1e-6f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(mesh->LocalBounds().max, Vec3(1, 1, 0), 1e-6f)));
}

TEST(BoundsTest, TransformedBoxEnclosesTheTurnedBox) {
    const Bounds unit = Bounds::FromMinMax(Vec3(-0.5f), Vec3(0.5f));
    const Mat4 m = glm::translate(Mat4(1.f), Vec3(10, 0, 0)) *
                   glm::mat4_cast(glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0))) *
                   glm::scale(Mat4(1.f), Vec3(2, 1, 1));
    const Bounds b = unit.Transformed(m);
    // Width 2 and depth 1 turned 45 degrees: each horizontal extent is (2 + 1) / 2 / sqrt 2.
    const float e = 1.5f / std::sqrt(2.f);
    EXPECT_NEAR(b.min.x, 10 - e, 1e-5f);
    EXPECT_NEAR(b.max.z, e, 1e-5f);
    EXPECT_NEAR(b.max.y, 0.5f, 1e-5f);
}

TEST(BoundsTest, EmptyBoundsTakeTheFirstPoint) {
    Bounds b;
    b.Encapsulate(Bounds{});
    EXPECT_TRUE(b.empty);
    b.Encapsulate(Vec3(3, 4, 5));
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.min, Vec3(3, 4, 5));
    EXPECT_EQ(b.max, Vec3(3, 4, 5));
    EXPECT_TRUE(b.Contains(Vec3(3, 4, 5)));
}

}  // namespace
}  // namespace engine
