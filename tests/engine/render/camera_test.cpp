/*
 * Checks how a camera converts between world points, screen pixels and rays, for both perspective
 * and orthographic views. Screen points count pixels from the bottom left and carry the depth in
 * z, and most tests project a known point and compare it with a value worked out by hand. The rest
 * cover which layers a camera draws, how tagged cameras are looked up, and how settings are read
 * from a template.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

class CameraTest : public RenderFixture {
  protected:
    // The angles are set as world Euler angles in degrees. Other settings keep their defaults, so
    // a test that depends on one sets it itself.
    Camera* MakeCamera(bool orthographic, Vec3 position = Vec3(0.f), Vec3 euler = Vec3(0.f)) {
        Camera* camera = Add<Camera>("Camera", position);
        camera->orthographic = orthographic;
        camera->GetTransform().SetEulerAngles(euler);
        return camera;
    }
};

struct RoundTrip {
    bool orthographic;
    Vec3 position;
    Vec3 euler;
    Vec3 screen;  // pixels from the bottom left, z = depth in front of the camera
};

// GoogleTest finds this by argument lookup and uses it to describe a failing case, which would
// otherwise be shown as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << (c.orthographic ? "orthographic" : "perspective") << " at depth " << c.screen.z;
}

class ScreenRoundTripTest : public CameraTest, public ::testing::WithParamInterface<RoundTrip> {};

// A round trip alone would pass if both directions shared the same mistake, so the world point is
// also checked against the camera's position and forward direction.
TEST_P(ScreenRoundTripTest, ScreenToWorldAndBackIsTheSamePoint) {
    const RoundTrip& c = GetParam();
    Camera* camera = MakeCamera(c.orthographic, c.position, c.euler);
    const Vec3 world = camera->ScreenToWorldPoint(c.screen);
    const Vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
    // Depth is the distance along the view direction, not the straight line to the camera. For
    // points away from the centre of a perspective view the two differ.
    EXPECT_NEAR(back.z, c.screen.z, 1e-3f);
    // The depth is measured along the camera's view direction.
    EXPECT_NEAR(glm::dot(world - c.position, camera->GetTransform().Forward()), c.screen.z, 1e-3f);
}

// Both kinds get an unrotated camera and tilted ones, including a roll of 15 degrees, with depths
// from 0.5 to 250. Points at zero and other extreme coordinates catch offsets that a central point
// would hide.
INSTANTIATE_TEST_SUITE_P(BothKinds, ScreenRoundTripTest,
                         ::testing::Values(RoundTrip{false, {0, 0, 0}, {0, 0, 0}, {45, 80, 10}},
                                           RoundTrip{false, {-3.6f, 3, -16}, {11, 17, 0}, {0, 0, 16}},
                                           RoundTrip{false, {5, -2, 7}, {-30, 200, 15}, {90, 160, 0.5f}},
                                           RoundTrip{false, {1, 2, 3}, {11, 17, 0}, {12.5f, 140.25f, 250}},
                                           RoundTrip{true, {0, 0, 0}, {0, 0, 0}, {45, 80, 10}},
                                           RoundTrip{true, {-3.6f, 3, -16}, {11, 17, 0}, {0, 160, 3}},
                                           RoundTrip{true, {5, -2, 7}, {-30, 200, 15}, {90, 0, 42}}));

TEST_F(CameraTest, PerspectiveMapsTheFieldOfViewToTheScreenEdges) {
    Camera* camera = MakeCamera(false);
    camera->fieldOfView = 60;
    // The field of view is the full vertical angle, so half of it reaches the top edge: 10 *
    // tan(30°) is about 5.77 units up at depth 10. The width follows from the aspect ratio.
    const float top = 10 * std::tan(glm::radians(30.f));
    const float right = top * float(kWidth) / float(kHeight);
    const Vec3 centre = camera->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, kWidth / 2.f, 1e-3f);
    EXPECT_NEAR(centre.y, kHeight / 2.f, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    const Vec3 corner = camera->WorldToScreenPoint({right, top, 10});
    EXPECT_NEAR(corner.x, kWidth, 1e-2f);
    EXPECT_NEAR(corner.y, kHeight, 1e-2f);
    // Left-handed with +Z ahead: +X is on the right of the screen, +Y at the top.
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 10}).x, centre.x);
    // Compared by order only, to pin the direction of the axes separately from the scale.
    EXPECT_GT(camera->WorldToScreenPoint({0, 1, 10}).y, centre.y);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeightAtEveryDepth) {
    Camera* camera = MakeCamera(true, {2, 3, -5});
    camera->orthographicSize = 4;
    // A size of 4 shows 8 units from bottom to top. The corner must be the same at depth 1 and 50,
    // where a perspective view would widen.
    for (float depth : {1.f, 50.f}) {
        const Vec3 topRight = camera->ScreenToWorldPoint({float(kWidth), float(kHeight), depth});
        // Multiplying by 4.f first keeps the division in floating point.
        EXPECT_NEAR(topRight.x, 2 + 4.f * kWidth / kHeight, 1e-4f);
        EXPECT_NEAR(topRight.y, 3 + 4, 1e-4f);
        EXPECT_NEAR(topRight.z, -5 + depth, 1e-4f);
    }
}

TEST_F(CameraTest, ViewportRectMapsIntoItsPartOfTheScreen) {
    Camera* camera = MakeCamera(false);
    // The rectangle is x, y, width, height as fractions of the screen, so its centre is at 0.5 +
    // 0.25 = 0.75 across and 0 + 0.25 = 0.25 up from the bottom.
    camera->rect = {0.5f, 0, 0.5f, 0.5f};
    const Vec3 centre = camera->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, kWidth * 0.75f, 1e-3f);
    EXPECT_NEAR(centre.y, kHeight * 0.25f, 1e-3f);
    // Halving both width and height leaves the aspect ratio unchanged.
    EXPECT_FLOAT_EQ(camera->Aspect(), float(kWidth) / float(kHeight));
}

TEST_F(CameraTest, RayThroughAScreenPointPassesThroughItsWorldPoints) {
    for (bool ortho : {false, true}) {
        Camera* camera = MakeCamera(ortho, {1, 2, -8}, {10, -20, 0});
        const Vec2 screen(20, 130);
        const Ray ray = camera->ScreenPointToRay(screen);
        const Vec3 far = camera->ScreenToWorldPoint({screen.x, screen.y, 40});
        // Projects the point onto the ray, then asks whether the ray is really there at that
        // distance. Using the ray's own origin lets one check serve both kinds, whether or not the
        // ray starts at the camera.
        const float along = glm::dot(far - ray.origin, ray.direction);
        EXPECT_NEAR(glm::distance(ray.At(along), far), 0, 1e-3f) << (ortho ? "orthographic" : "perspective");
    }
}

TEST_F(CameraTest, CullingMaskSelectsLayersByBit) {
    Camera* camera = MakeCamera(false);
    // Layers 0 and 31 are the two ends of a 32-bit mask, and a new camera draws both.
    EXPECT_TRUE(camera->DrawsLayer(0));
    EXPECT_TRUE(camera->DrawsLayer(31));
    camera->cullingMask = (1 << 5) | (1 << 9);
    EXPECT_FALSE(camera->DrawsLayer(0));
    EXPECT_TRUE(camera->DrawsLayer(5));
    EXPECT_TRUE(camera->DrawsLayer(9));
    // Shifting a 32-bit value by 32 or by -1 is undefined in C++, so layers outside the mask need
    // a range check before the bit test.
    EXPECT_FALSE(camera->DrawsLayer(32));
    EXPECT_FALSE(camera->DrawsLayer(-1));
}

TEST_F(CameraTest, TaggedCamerasAreFoundOnlyWhileLive) {
    Camera* main = MakeCamera(false);
    main->Owner()->SetTag("MainCamera");
    Camera* ui = MakeCamera(true);
    ui->Owner()->SetTag("UICamera");
    EXPECT_EQ(Camera::Main(), main);
    EXPECT_EQ(Camera::UI(), ui);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // Enabled again first, so that the next lookup can fail only because the owner is inactive.
    main->SetEnabled(true);
    main->Owner()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ClearFlagsReadFromTemplates) {
    world_.Resources().AddTemplate(
        "Cams",
        nlohmann::json::parse(R"({"name": "C", "components": [{"type": "Camera", "clearFlags": "depth",
            "orthographic": true, "cullingMask": 32, "rect": [0, 0, 0.5, 1]}]})"));
    SceneObject* o = world_.Instantiate("Cams");
    // Stops here on failure, since the lines below use the pointer.
    ASSERT_NE(o, nullptr);
    Camera* c = o->GetComponent<Camera>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clearFlags, ClearFlags::Depth);
    EXPECT_TRUE(c->orthographic);
    // The mask in the template is a bit pattern, not a layer number: 32 is 1 << 5, so it selects
    // layer 5 alone.
    EXPECT_TRUE(c->DrawsLayer(5));
    EXPECT_FALSE(c->DrawsLayer(0));
    EXPECT_FLOAT_EQ(c->rect.z, 0.5f);
}

}  // namespace
}  // namespace engine::testing
