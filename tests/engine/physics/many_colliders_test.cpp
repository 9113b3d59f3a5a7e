// An object that carries many colliders: each of them meets a body and is heard on its own,
// by the listeners the object has at that moment, and they belong to the right body.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::CallbackLog;
using testing::PhysicsTest;

class ManyCollidersTest : public PhysicsTest {
  protected:
    static constexpr int kCopies = 40;
    // One floor object with its collider repeated, and the object's components between them:
    // a listener first, one in the middle.
    SceneObject* RepeatedFloor() {
        SceneObject* floor = Object("Floor", Vec3(0, -0.5f, 0));
        for (int i = 0; i < kCopies; ++i) {
            if (i == kCopies / 2) Listen(floor, "middle");
            floor->AddComponent<BoxCollider>()->SetSize(Vec3(20, 1, 10));
        }
        return floor;
    }
};

TEST_F(ManyCollidersTest, EveryCopyIsHeardOnceByEachListenerOfTheObject) {
    SceneObject* floor = RepeatedFloor();
    CallbackLog* first = Listen(floor, "last");
    Rigidbody* ball = Ball("Ball", Vec3(0, 1, 0));
    Listen(ball->Owner(), "ball");
    Steps(60);
    const std::vector<std::string> heard = TakeCalls();
    // Per copy: the floor's listeners in the order of its components, then the ball's.
    ASSERT_EQ(heard.size(), size_t(3 * kCopies));
    for (int i = 0; i < kCopies; ++i) {
        EXPECT_EQ(heard[size_t(3 * i)], "middle CollisionEnter Ball");
        EXPECT_EQ(heard[size_t(3 * i + 1)], "last CollisionEnter Ball");
        EXPECT_EQ(heard[size_t(3 * i + 2)], "ball CollisionEnter Floor");
    }
    // Each copy is its own collider in what was heard.
    std::set<Collider*> selves;
    for (const auto& e : first->enters)
        selves.insert(e.self);
    EXPECT_EQ(selves.size(), size_t(kCopies));

    // A listener that joins between steps hears the exits too; one that goes hears nothing.
    Listen(floor, "late");
    floor->GetComponent<CallbackLog>()->SetEnabled(false);  // "middle"
    ball->GetTransform().SetPosition(Vec3(0, 6, 0));
    Steps(2);
    const std::vector<std::string> left = TakeCalls();
    ASSERT_EQ(left.size(), size_t(3 * kCopies));
    for (int i = 0; i < kCopies; ++i) {
        EXPECT_EQ(left[size_t(3 * i)], "last CollisionExit Ball");
        EXPECT_EQ(left[size_t(3 * i + 1)], "late CollisionExit Ball");
        EXPECT_EQ(left[size_t(3 * i + 2)], "ball CollisionExit Floor");
    }
}

// Far more touching pairs than Bullet sets aside room for: the rest come from the heap, and
// every one of them holds the ball up and is heard.
TEST_F(ManyCollidersTest, MoreContactsThanThePhysicsSetsAsideStillHoldAndAreHeard) {
    SceneObject* floor = Object("Floor", Vec3(0, -0.5f, 0));
    constexpr int kMany = 600;
    for (int i = 0; i < kMany; ++i)
        floor->AddComponent<BoxCollider>()->SetSize(Vec3(20, 1, 10));
    CallbackLog* heard = Listen(floor, "floor");
    Rigidbody* ball = Ball("Ball", Vec3(0, 1, 0));
    Steps(120);
    EXPECT_EQ(heard->enters.size(), size_t(kMany));
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(ManyCollidersTest, AListenerAddedByAHandlerHearsTheRestOfThatContact) {
    SceneObject* floor = RepeatedFloor();
    CallbackLog* middle = floor->GetComponent<CallbackLog>();
    bool added = false;
    middle->react = [&](const std::string&, Collider&) {
        if (added) return;
        added = true;
        Listen(floor, "added");
    };
    Ball("Ball", Vec3(0, 1, 0));
    Steps(60);
    const std::vector<std::string> heard = TakeCalls();
    // The first contact: "middle", then at once the newcomer; every later one: both.
    ASSERT_EQ(heard.size(), size_t(2 * kCopies));
    for (int i = 0; i < kCopies; ++i) {
        EXPECT_EQ(heard[size_t(2 * i)], "middle CollisionEnter Ball");
        EXPECT_EQ(heard[size_t(2 * i + 1)], "added CollisionEnter Ball");
    }
    middle->react = nullptr;  // the exits at tear-down outlive this test's locals
}

TEST_F(ManyCollidersTest, CollidersBelongToTheBodyOfTheirObjectOrTheOneAbove) {
    // Two bodies on one object: the first of its components owns the colliders; when it goes,
    // the other does; with neither, the one above.
    SceneObject* top = Object("Top", Vec3(0, 10, 0));
    Rigidbody* above = top->AddComponent<Rigidbody>();
    SceneObject* o = Object("Both", Vec3(0, 0, 0), top);
    Rigidbody* one = o->AddComponent<Rigidbody>();
    Rigidbody* two = o->AddComponent<Rigidbody>();
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(o->AddComponent<BoxCollider>());
    for (BoxCollider* b : boxes)
        EXPECT_EQ(b->AttachedRigidbody(), one);
    one->SetEnabled(false);
    for (BoxCollider* b : boxes)
        EXPECT_EQ(b->AttachedRigidbody(), two);
    two->SetEnabled(false);
    for (BoxCollider* b : boxes)
        EXPECT_EQ(b->AttachedRigidbody(), above);
    one->SetEnabled(true);
    for (BoxCollider* b : boxes)
        EXPECT_EQ(b->AttachedRigidbody(), one);
}

}  // namespace
}  // namespace engine
