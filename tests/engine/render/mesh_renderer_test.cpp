/*
 * Checks how a MeshRenderer picks its mesh and what box it reports for it. Objects are built in
 * code through the fixture's Add or instantiated from a JSON template, then GetMesh, LocalBounds
 * and WorldBounds are compared with values worked out by hand. The tests share no objects, since
 * each runs in its own fixture with its own world.
 */
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

class MeshRendererTest : public RenderFixture {};

TEST_F(MeshRendererTest, WorldBoundsFollowTheWholeHierarchy) {
    SceneObject* parent = world_.CreateObject("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    // The parent's scale also applies to the child's offset: 1 * 2 puts the centre at y = 2.
    MeshRenderer* r = Add<MeshRenderer>("Child", {0, 1, 0}, parent);
    r->mesh = "Cylinder";                               // height 2, diameter 1
    r->GetTransform().SetLocalEulerAngles({0, 0, 90});  // lying along X
    const Bounds b = r->WorldBounds();
    // Centre (10, 2, 0); the cylinder's 2 units of height times 2 lie along X.
    EXPECT_NEAR(b.min.x, 8, 1e-4f);
    EXPECT_NEAR(b.max.x, 12, 1e-4f);
    EXPECT_NEAR(b.min.y, 1, 1e-4f);
    // Across its length the cylinder has diameter 1 * 2, so y runs from 2 - 1 to 2 + 1.
    EXPECT_NEAR(b.max.y, 3, 1e-4f);
    EXPECT_NEAR(b.max.z, 1, 1e-4f);
}

TEST_F(MeshRendererTest, TemplatesDescribePrimitivesAndVertexMeshes) {
    world_.Resources().AddTemplate("Shapes", nlohmann::json::parse(R"({
        "name": "Root",
        "children": [
            {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "color": "#FF000080",
                                             "lit": false, "transparent": true}]},
            {"name": "Wedge", "components": [{"type": "MeshRenderer", "mesh": "Custom",
                "vertices": [[0, 0, 0], [0, 2, 0], [3, 0, 0]], "triangles": [0, 1, 2], "color": [0, 1, 0]}]}
        ]})"));
    SceneObject* root = world_.Instantiate("Shapes");
    ASSERT_NE(root, nullptr);
    auto* ball = root->FindChild("Ball")->GetComponent<MeshRenderer>();
    EXPECT_EQ(ball->GetMesh(), Mesh::Sphere());
    EXPECT_FALSE(ball->lit);
    EXPECT_TRUE(ball->transparent);
    // The last hex pair is alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(ball->color.a, 128.f / 255.f, 1e-6f);
    auto* wedge = root->FindChild("Wedge")->GetComponent<MeshRenderer>();
    // Three numbers leave alpha at 1.
    EXPECT_EQ(wedge->color, Color(0, 1, 0, 1));
    EXPECT_NEAR(wedge->WorldBounds().max.x, 3, 1e-6f);
    EXPECT_NEAR(wedge->WorldBounds().max.y, 2, 1e-6f);
}

TEST_F(MeshRendererTest, MeshFollowsItsNameUnlessCodeGaveOne) {
    MeshRenderer* r = Add<MeshRenderer>("R");
    EXPECT_EQ(r->GetMesh(), Mesh::Box());
    auto custom = Mesh::FromTriangles({{0, 0, 0}, {0, 5, 0}, {1, 0, 0}}, {0, 1, 2});
    r->SetMesh(custom);
    EXPECT_EQ(r->GetMesh(), custom);
    EXPECT_NEAR(r->WorldBounds().max.y, 5, 1e-6f);
    // Naming another mesh replaces the one given by SetMesh.
    r->mesh = "Capsule";
    EXPECT_EQ(r->GetMesh(), Mesh::Capsule());
    r->mesh = "Blob";
    // An unknown name gives no mesh, an error and empty bounds, not the earlier Capsule.
    EXPECT_EQ(r->GetMesh(), nullptr);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "unknown mesh \"Blob\""));
    EXPECT_TRUE(r->LocalBounds().empty);
}

}  // namespace
}  // namespace engine::testing
