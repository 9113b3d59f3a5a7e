#include "engine/core/child_slide.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/core/random.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

bool SameBits(const Vec3& a, const Vec3& b) {
    for (int k = 0; k < 3; ++k)
        if (std::bit_cast<uint32_t>(a[k]) != std::bit_cast<uint32_t>(b[k])) return false;
    return true;
}

class ChildSlideTest : public testing::WorldTest {};

// Each slide of a copy must land exactly where Translate puts the child itself, move after move,
// under parents that round differently: far from the origin, turned, unevenly scaled, nested.
TEST_F(ChildSlideTest, SlidesLandWhereTranslateLeavesTheChildToTheLastBit) {
    struct Case {
        const char* name;
        Vec3 grandPosition, grandAngles, grandScale;
        Vec3 position, angles, scale;
        Vec3 childAngles;
        float reach;  // how long the deltas are
    };
    const Case cases[] = {
        {"plain", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0.1f},
        {"far and turned",
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {1234.5f, -7.25f, 88.1f},
         {0, 37, 0},
         {1, 1, 1},
         {0, 0, 13},
         0.05f},
        {"tilted and uneven",
         {3, 1, -2},
         {0, 37, 5},
         {1.5f, 1, 0.8f},
         {0.3f, 0, 9},
         {10, -20, 0},
         {1.2f, 0.9f, 1.1f},
         {0, 0, 65},
         0.2f},
        {"mirrored, long steps",
         {-40, 2, 700},
         {180, 0, 30},
         {1, 1, 1},
         {0, -3, 0},
         {0, 90, 45},
         {-1, 2, 0.5f},
         {15, 25, 35},
         30},
        {"tiny scale",
         {0, 0, 0},
         {0, 0, 0},
         {0.001f, 0.001f, 0.001f},
         {5, 5, 5},
         {33, 44, 55},
         {1, 1, 1},
         {0, 0, 0},
         1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* grand = world.CreateObject("Grand");
        grand->GetTransform().SetLocalPosition(c.grandPosition);
        grand->GetTransform().SetLocalEulerAngles(c.grandAngles);
        grand->GetTransform().SetLocalScale(c.grandScale);
        SceneObject* parent = world.CreateObject("Parent", grand);
        parent->GetTransform().SetLocalPosition(c.position);
        parent->GetTransform().SetLocalEulerAngles(c.angles);
        parent->GetTransform().SetLocalScale(c.scale);
        Transform& child = world.CreateObject("Child", parent)->GetTransform();
        child.SetLocalPosition({-2.5f, 0.125f, 0.3f});
        child.SetLocalEulerAngles(c.childAngles);
        const ChildSlide slide(parent->GetTransform());
        Random random(7);
        Vec3 copy = child.LocalPosition();
        for (int move = 0; move < 300; ++move) {
            const Vec3 delta(random.Range(-c.reach, c.reach), random.Range(-c.reach, c.reach),
                             move % 3 == 0 ? 0.f : random.Range(-c.reach, c.reach));
            const Quat turn = child.Rotation();
            child.Translate(delta, Space::Self);
            copy = slide.Slide(copy, turn, delta);
            ASSERT_TRUE(SameBits(copy, child.LocalPosition()))
                << "move " << move << ": (" << copy.x << ", " << copy.y << ", " << copy.z << ") against ("
                << child.LocalPosition().x << ", " << child.LocalPosition().y << ", "
                << child.LocalPosition().z << ")";
        }
        world.Destroy(grand);
    }
}

}  // namespace
}  // namespace engine
