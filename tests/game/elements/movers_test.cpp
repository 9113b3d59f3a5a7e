#include <gtest/gtest.h>

#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "game/elements/model_rotate.h"
#include "game/elements/reverse_port.h"
#include "game/elements/rotate.h"
#include "game/elements/transform_port.h"
#include "game/elements/water.h"
#include "tests/game/elements/element_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class MoversTest : public testing::ElementFixture {
  protected:
    // A free body without gravity, so only what the element adds moves it.
    engine::Rigidbody* FloatingBody(const std::string& partName, float mass, Vec3 at) {
        engine::SceneObject* o = world_.CreateObject("Float");
        o->GetTransform().SetPosition(at);
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->SetMass(mass);
        body->SetUseGravity(false);
        world_.CreateObject(partName, o)->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
        return body;
    }
    // One physics step of 0.02 s.
    void Step() { world_.Tick(engine::GameTime::kFixedDeltaTime); }
};

TEST_F(MoversTest, WaterLiftsWithHalfTheWeightOfTheWaterItsBoxWouldHold) {
    struct Case {
        Vec3 scale;
        float mass, lift;
    };
    // The lift is 4.9 for each unit of volume given by the scale: 1 gives 4.9, 10 × 2 × 4 = 80
    // gives 392, and 2 × 3 × 0.5 = 3 gives 14.7. The body's mass has no part in it.
    for (const Case& c :
         {Case{{1, 1, 1}, 1, 4.9f}, Case{{10, 2, 4}, 100, 392}, Case{{2, 3, 0.5f}, 10, 14.7f}}) {
        Water* water = MakeTrigger<Water>("Water", {0, -50, 0});
        water->GetTransform().SetLocalScale(c.scale);
        // Drag would slow the body and make the force worked out from its velocity come out too
        // low.
        water->waterDrag = 0;
        engine::Rigidbody* body = FloatingBody("Body", c.mass, {0, 50, 0});
        RunFrames(1);
        // The body is handed over directly and floats 100 above the water, so the lift cannot
        // depend on depth or overlap.
        water->enterRigid = body;
        for (int i = 0; i < 10; ++i)
            Step();
        // v = F / m × t over ten steps of 0.02 s.
        EXPECT_NEAR(body->Velocity().y * c.mass / 0.2f, c.lift, c.lift * 0.02f) << c.scale.x;
        // This is the height of the water's object, not of its surface, whatever the scale.
        EXPECT_FLOAT_EQ(water->waterY, -50);
        world_.Destroy(water->Owner());
        world_.Destroy(body->Owner());
        RunFrames(1);
    }
}

// Through the physics: the body is moved in, held there, and moved out.
TEST_F(MoversTest, WaterDragsABodyWhileItIsInAndLetsItGoFreeAfter) {
    MakeTrigger<Water>("Water", {0, 0, 0}, {1, 1, 1})->GetTransform().SetLocalScale({6, 2, 6});
    engine::Rigidbody* body = FloatingBody("Body", 1, {20, 0, 0});
    engine::Rigidbody* leg = FloatingBody("RightPoint", 1, {20, 0, 3});
    body->SetKinematic(true);
    leg->SetKinematic(true);
    body->SetDrag(0.7f);
    leg->SetDrag(0.7f);
    RunFrames(2);
    body->GetTransform().SetPosition({0, 0, 0});
    leg->GetTransform().SetPosition({0, 0, 1});
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_FLOAT_EQ(leg->Drag(), 0.7f);
        if (i > 1) {
            EXPECT_FLOAT_EQ(body->Drag(), 5);
        }
    }
    leg->GetTransform().SetPosition({20, 0, 3});
    RunFrames(3);
    EXPECT_FLOAT_EQ(body->Drag(), 5);
    body->GetTransform().SetPosition({20, 0, 0});
    RunFrames(3);
    EXPECT_FLOAT_EQ(body->Drag(), 0);
    EXPECT_FLOAT_EQ(leg->Drag(), 0.7f);
}

TEST_F(MoversTest, APushPortPushesARunnersBodyAlongTheRaceWhateverItsWeight) {
    struct Case {
        bool isReverse;
        const char* part;
        float mass, vx;
    };
    const Case cases[] = {
        {false, "Body", 100, -2},  // against the race
        {true, "Body", 100, 2},
        {true, "Body", 5, 2},  // an acceleration, not a force
        {true, "RightPoint", 100, 0},
    };
    for (const Case& c : cases) {
        ReversePort* port = MakeTrigger<ReversePort>("Port", {0, 0, 0});
        port->isReverse = c.isReverse;
        engine::SceneObject* runner = MakeRunner("Player1", {0, 30, 0});
        Move(runner)->SetEnabled(true);  // no legs: nothing drives it
        Body(runner)->SetUseGravity(false);
        Body(runner)->SetMass(c.mass);
        engine::Collider& part =
            std::string(c.part) == "Body" ? BodyCollider(runner) : PartCollider(runner, c.part);
        RunFrames(1);
        port->OnTriggerStay(part);
        Step();
        EXPECT_NEAR(Body(runner)->Velocity().x, c.vx, 0.05f) << c.isReverse << " " << c.part << " " << c.mass;
        world_.Destroy(port->Owner());
        world_.Destroy(runner);
        RunFrames(1);
    }
}

class ConveyorTest : public MoversTest {
  protected:
    // Builds a conveyor that stands still, so a child moves only by wrapping unless a test sets
    // the speed. It is placed at x = 3, which would expose any mixing of world and local
    // positions.
    TransformPort* MakeConveyor(std::initializer_list<Vec3> children) {
        engine::SceneObject* o = world_.CreateObject("Conveyor");
        o->GetTransform().SetPosition({3, 0, 0});
        auto* port = o->AddComponent<TransformPort>();
        port->RightPos = {0, 0, 0};
        port->LeftPos = {-10, 0, 0};
        port->Offset = {-2, 0, 0};
        port->Speed = 0;
        for (const Vec3& p : children)
            world_.CreateObject("Item", o)->GetTransform().SetLocalPosition(p);
        return port;
    }
    static Vec3 At(TransformPort* port, size_t i) {
        return port->Owner()->Child(i)->GetTransform().LocalPosition();
    }
};

TEST_F(ConveyorTest, AChildWithinATenthOfTheEndWrapsBehindTheFarthestChild) {
    struct Case {
        float gap;
        Vec3 after;
    };
    // The limit itself does not wrap: at a gap of 0.1 the child stays. At 0.09 it goes to the
    // farthest child plus the offset, -6 - 2 = -8. The farthest child is in the middle of the
    // list, so picking the first or last by order would fail.
    for (const Case& c : {Case{0.1f, {-0.1f, 0, 0}}, Case{0.09f, {-8, 0, 0}}}) {
        TransformPort* port = MakeConveyor({{-c.gap, 0, 0}, {-6, 0, 0}, {-3, 0, 0}});
        RunFrames(1);
        EXPECT_NEAR(glm::distance(At(port, 0), c.after), 0, 1e-5) << c.gap;
        EXPECT_EQ(At(port, 1), Vec3(-6, 0, 0));
        world_.Destroy(port->Owner());
        RunFrames(1);
    }
}

TEST_F(ConveyorTest, ALoneChildWrapsOntoItsOwnPlacePlusTheOffset) {
    // The child is 0.05 past the end, which still counts as near. Being its own farthest child, it
    // lands at 0.05 - 2 = -1.95.
    TransformPort* port = MakeConveyor({{0.05f, 0, 0}});
    RunFrames(1);
    EXPECT_NEAR(glm::distance(At(port, 0), Vec3(-1.95f, 0, 0)), 0, 1e-5);
}

TEST_F(ConveyorTest, TheLastChildIsTheFarthestFromTheEndAndTheLaterOneOnATie) {
    // The distances from the end are 4, 1, 4 and 2, so children 0 and 2 tie and the later one
    // wins. Child 2 lies off the line of travel, which shows that the straight distance counts,
    // not x alone.
    TransformPort* port = MakeConveyor({{-4, 0, 0}, {-1, 0, 0}, {0, 4, 0}, {-2, 0, 0}});
    EXPECT_EQ(port->GetLastChild(), &port->Owner()->Child(2)->GetTransform());
}

TEST_F(ConveyorTest, ChildrenTravelTowardsTheEndAtTheirSpeed) {
    TransformPort* port = MakeConveyor({{-5, 0, 0}, {0, -4, 0}});
    port->Speed = 2;
    // One frame of 0.25 s at speed 2 covers 0.5. Each child heads straight for the end, so the
    // second one moves in y.
    RunFrames(1, 0.25);
    EXPECT_NEAR(glm::distance(At(port, 0), Vec3(-4.5f, 0, 0)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(At(port, 1), Vec3(0, -3.5f, 0)), 0, 1e-4);
}

TEST_F(MoversTest, RotatorsTurnAtTheirSpeedAndARotateKeepsItsTilt) {
    engine::SceneObject* tilted = world_.CreateObject("Rotate");
    tilted->GetTransform().SetEulerAngles({30, 0, 0});
    auto* rotate = tilted->AddComponent<Rotate>();
    engine::SceneObject* model = world_.CreateObject("Model", tilted);
    model->GetTransform().SetLocalEulerAngles({0, 0, 20});
    const engine::Quat modelStart = model->GetTransform().LocalRotation();
    model->AddComponent<ModelRotate>();
    // Four frames of 0.25 s make one second, so the turns equal the default speeds: 100 degrees
    // for the Rotate and 120 for the ModelRotate.
    RunFrames(4, 0.25);
    EXPECT_NEAR(rotate->angle.x, 30, 1e-3);
    EXPECT_NEAR(rotate->angle.y, 100, 1e-2);
    const engine::Quat expected = engine::EulerToQuat({30, 100, 0});
    // The absolute dot product is 1 for equal rotations, whichever of its two signs the quaternion
    // has.
    EXPECT_NEAR(std::abs(glm::dot(tilted->GetTransform().Rotation(), expected)), 1, 1e-5);
    // Multiplying on the right turns the model about its own tilted y axis, not its parent's.
    const engine::Quat spun = modelStart * glm::angleAxis(glm::radians(120.f), Vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(model->GetTransform().LocalRotation(), spun)), 1, 1e-5);
}

// A model's turn is made once for a run of equal frames; it must still be exactly the turn of the
// frame's own length, however the frame rate changes, or models would drift apart.
TEST_F(MoversTest, AModelTurnsExactlyByEachFramesStepWhenTheRateChanges) {
    engine::SceneObject* model = world_.CreateObject("Model");
    model->GetTransform().SetLocalEulerAngles({10, 20, 30});
    auto* spin = model->AddComponent<ModelRotate>();
    spin->RotSpeed = 75;
    engine::Transform& twin = world_.CreateObject("Twin")->GetTransform();
    twin.SetLocalRotation(model->GetTransform().LocalRotation());
    for (double dt : {1.0 / 60.0, 1.0 / 60.0, 1.0 / 30.0, 1.0 / 30.0, 0.25, 1.0 / 60.0}) {
        RunFrames(1, dt);
        twin.Rotate(Vec3(0, 1, 0), 75 * world_.Time().DeltaTime());
        const engine::Quat q = model->GetTransform().LocalRotation(), e = twin.LocalRotation();
        EXPECT_TRUE(q.w == e.w && q.x == e.x && q.y == e.y && q.z == e.z)
            << "after a frame of " << dt << " s";
    }
}

// A back end that draws, into nothing.
class DrawingBackend final : public engine::NullBackend {
  public:
    bool Draws() const override { return true; }
    int TargetWidth() const override { return 64; }
    int TargetHeight() const override { return 64; }
};

// Where nothing draws, a model's turns may wait; once something may draw it, it must stand
// exactly where it would have stood had it turned every frame, through changes of frame rate.
TEST_F(MoversTest, AModelUnseenWhileNothingDrawsStandsWhereItWouldHaveOnceSomethingDraws) {
    engine::RenderSystem& renderer = world_.Service<engine::RenderSystem>();
    renderer.SetBackend(nullptr);
    engine::SceneObject* model = world_.CreateObject("Model");
    model->GetTransform().SetLocalEulerAngles({0, 40, 10});
    model->AddComponent<ModelRotate>()->RotSpeed = -210;
    engine::Transform& twin = world_.CreateObject("Twin")->GetTransform();
    twin.SetLocalRotation(model->GetTransform().LocalRotation());
    for (double dt : {1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0, 1.0 / 30.0, 1.0 / 30.0, 1.0 / 60.0}) {
        RunFrames(1, dt);
        twin.Rotate(Vec3(0, 1, 0), -210 * world_.Time().DeltaTime());
    }
    renderer.SetBackend(std::make_unique<DrawingBackend>());
    for (int frame = 0; frame < 2; ++frame) {
        RunFrames(1);
        twin.Rotate(Vec3(0, 1, 0), -210 * world_.Time().DeltaTime());
        const engine::Quat q = model->GetTransform().LocalRotation(), e = twin.LocalRotation();
        EXPECT_TRUE(q.w == e.w && q.x == e.x && q.y == e.y && q.z == e.z) << "drawn frame " << frame;
    }
}

// More changes of rate than the waiting turns keep runs for, while nothing draws: still exact.
TEST_F(MoversTest, AModelUnseenThroughManyRateChangesStandsWhereItWouldHave) {
    engine::RenderSystem& renderer = world_.Service<engine::RenderSystem>();
    renderer.SetBackend(nullptr);
    engine::SceneObject* model = world_.CreateObject("Model");
    model->GetTransform().SetLocalEulerAngles({5, 15, 25});
    model->AddComponent<ModelRotate>()->RotSpeed = 130;
    engine::Transform& twin = world_.CreateObject("Twin")->GetTransform();
    twin.SetLocalRotation(model->GetTransform().LocalRotation());
    for (int i = 0; i < 40; ++i) {
        RunFrames(1 + i % 3, i % 2 ? 1.0 / 60.0 : 1.0 / (20.0 + i));
        for (int k = 0; k < 1 + i % 3; ++k)
            twin.Rotate(Vec3(0, 1, 0), 130 * world_.Time().DeltaTime());
    }
    renderer.SetBackend(std::make_unique<DrawingBackend>());
    RunFrames(1);
    twin.Rotate(Vec3(0, 1, 0), 130 * world_.Time().DeltaTime());
    const engine::Quat q = model->GetTransform().LocalRotation(), e = twin.LocalRotation();
    EXPECT_TRUE(q.w == e.w && q.x == e.x && q.y == e.y && q.z == e.z);
}

}  // namespace
}  // namespace game
