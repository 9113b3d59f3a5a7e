// Collider shapes and where they are: sizes, axes and scale; compounds of descendants; static
// colliders that follow their transform; bodies added and removed at run time; templates.
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "tests/engine/physics/physics_fixture.h"

namespace engine {
namespace {

using testing::PhysicsTest;

class ColliderTest : public PhysicsTest {
  protected:
    // Height of the first surface a ray straight down at (x, z) meets, or NaN.
    float TopAt(float x, float z = 0) {
        RaycastHit hit;
        return physics.Raycast(Vec3(x, 100, z), Vec3(0, -1, 0), &hit) ? hit.point.y : std::nanf("");
    }
    // Of what is solid (triggers left out) straight down at x = 0; NaN for nothing.
    void ExpectSolidTop(float expected) {
        RaycastHit hit;
        const bool found = physics.Raycast(Vec3(0, 100, 0), Vec3(0, -1, 0), &hit, kUnlimited,
                                           kDefaultRaycastLayers, TriggerQuery::Ignore);
        if (std::isnan(expected)) {
            EXPECT_FALSE(found);
            return;
        }
        ASSERT_TRUE(found);
        EXPECT_NEAR(hit.point.y, expected, 1e-3f);
    }
};

struct ShapeCase {
    const char* name;
    std::function<Collider*(SceneObject*)> make;  // on an object at the origin
    Vec3 scale;
    float x;         // where the ray comes down
    float expected;  // the height it hits, NaN for a miss
};

class ShapeTest : public ColliderTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTest, RaysMeetTheShapeWhereItsSizeSays) {
    const ShapeCase& c = GetParam();
    SceneObject* o = Object("Shape");
    o->GetTransform().SetLocalScale(c.scale);
    c.make(o);
    const float top = TopAt(c.x);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(top)) << top;
    } else {
        EXPECT_NEAR(top, c.expected, 1e-4f);
    }
}

// Built at scale one and scaled once in the world: the shape is made again where it stands, and
// must meet rays exactly as one built at that scale.
TEST_P(ShapeTest, AShapeScaledAfterItIsBuiltMeetsRaysAsOneBuiltScaled) {
    const ShapeCase& c = GetParam();
    SceneObject* o = Object("Shape");
    c.make(o);
    Steps(1);
    o->GetTransform().SetLocalScale(c.scale);
    const float top = TopAt(c.x);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(top)) << top;
    } else {
        EXPECT_NEAR(top, c.expected, 1e-4f);
    }
}

Collider* Capsule(SceneObject* o, float radius, float height, int direction, Vec3 center = Vec3(0.f)) {
    auto* c = o->AddComponent<CapsuleCollider>();
    c->SetRadius(radius);
    c->SetHeight(height);
    c->SetDirection(direction);
    c->SetCenter(center);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"BoxWithCentre",
                  [](SceneObject* o) {
                      auto* b = o->AddComponent<BoxCollider>();
                      b->SetSize(Vec3(2, 1, 2));
                      b->SetCenter(Vec3(0, 3, 0));
                      return b;
                  },
                  Vec3(1), 0.9f, 3.5f},
        ShapeCase{"BoxScaled", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); }, Vec3(4, 2, 1),
                  1.9f, 1.f},
        ShapeCase{"BoxCentreScales",
                  [](SceneObject* o) {
                      auto* b = o->AddComponent<BoxCollider>();
                      b->SetCenter(Vec3(0, 1, 0));
                      return b;
                  },
                  Vec3(1, 3, 1), 0, 4.5f},
        ShapeCase{"SphereTakesTheLargestScale",
                  [](SceneObject* o) { return o->AddComponent<SphereCollider>(); }, Vec3(1, 3, 1), 0, 1.5f},
        ShapeCase{"CapsuleUpright", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); }, Vec3(1), 0, 1.5f},
        ShapeCase{"CapsuleUprightEdge", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); }, Vec3(1), 0.3f,
                  1.4f},
        ShapeCase{"CapsuleAlongX", [](SceneObject* o) { return Capsule(o, 0.25f, 3, 0); }, Vec3(1), 1.2f,
                  0.25f},
        ShapeCase{"CapsuleAlongXCapEnd", [](SceneObject* o) { return Capsule(o, 0.25f, 3, 0); }, Vec3(1),
                  1.45f, 0.15f},
        ShapeCase{"CapsuleAlongXPastItsEnd", [](SceneObject* o) { return Capsule(o, 0.25f, 3, 0); }, Vec3(1),
                  1.55f, std::nanf("")},
        ShapeCase{"CapsuleAlongZSeenEndOn", [](SceneObject* o) { return Capsule(o, 0.5f, 4, 2); }, Vec3(1), 0,
                  0.5f},
        ShapeCase{"ShortCapsuleIsASphere", [](SceneObject* o) { return Capsule(o, 0.5f, 0.4f, 0); }, Vec3(1),
                  0.45f, std::sqrt(0.25f - 0.45f * 0.45f)},
        ShapeCase{"CapsuleScaledAlongItsAxis", [](SceneObject* o) { return Capsule(o, 0.5f, 2, 1); },
                  Vec3(1, 2, 1), 0, 2.f},
        ShapeCase{"CapsuleRadiusTakesTheWiderCrossScale",
                  [](SceneObject* o) { return Capsule(o, 0.5f, 2, 0); }, Vec3(1, 1, 3), 0, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColliderTest, ADescendantMovedOrTurnedMovesItsColliderWithinTheBody) {
    Rigidbody* body = Object("Body", Vec3(0, 5, 0))->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    SceneObject* hub = Object("Hub", Vec3(0.f), body->Owner());
    SceneObject* arm = Object("Arm", Vec3(1, 0, 0), hub);
    Capsule(arm, 0.1f, 2, 0);  // from x 0 to 2 under the hub
    Steps(1);
    EXPECT_NEAR(TopAt(1.9f), 5.1f, 1e-3f);
    EXPECT_TRUE(std::isnan(TopAt(-1.5f)));
    hub->GetTransform().SetLocalEulerAngles(Vec3(0, 0, 180));  // half a turn about the axle
    Steps(1);
    EXPECT_TRUE(std::isnan(TopAt(1.5f)));
    EXPECT_NEAR(TopAt(-1.9f), 5.1f, 1e-3f);
    hub->GetTransform().SetLocalEulerAngles(Vec3(0, 0, 90));  // straight up
    Steps(1);
    EXPECT_NEAR(TopAt(0), 7.f, 1e-3f);
    arm->GetTransform().SetLocalPosition(Vec3(2, 0, 0));
    Steps(1);
    EXPECT_NEAR(TopAt(0), 8.f, 1e-3f);
    // Scaled along the arm, it sits twice as far out and is twice as long: from 2 to 6 up.
    hub->GetTransform().SetLocalScale(Vec3(2, 1, 1));
    Steps(1);
    EXPECT_NEAR(TopAt(0), 11.f, 1e-3f);
    EXPECT_EQ(arm->GetComponent<Collider>()->AttachedRigidbody(), body);
}

TEST_F(ColliderTest, StaticCollidersFollowTheirTransformAndBlockWhereTheyAre) {
    SceneObject* platform = Object("Platform", Vec3(0, 0, 0));
    Box("Slab", Vec3(0.f), Vec3(4, 0.5f, 4), platform);
    Rigidbody* ball = Ball("Ball", Vec3(10, 3, 0));
    Steps(60);
    EXPECT_LT(ball->GetTransform().Position().y, 0.f);  // nothing under it yet
    ball->GetTransform().SetPosition(Vec3(10, 3, 0));
    ball->SetVelocity(Vec3(0.f));
    platform->GetTransform().SetPosition(Vec3(10, 0, 0));
    Steps(80);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
}

TEST_F(ColliderTest, ABodyAddedAtRunTimeTakesTheCollidersBelowItAndLeavesThemStaticWhenRemoved) {
    Floor();
    SceneObject* block = Object("Block", Vec3(0, 4, 0));
    BoxCollider* box = block->AddComponent<BoxCollider>();
    SceneObject* child = Object("Knob", Vec3(0, 1, 0), block);
    SphereCollider* knob = child->AddComponent<SphereCollider>();
    Steps(20);
    EXPECT_EQ(block->GetTransform().Position().y, 4.f);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);

    Rigidbody* body = block->AddComponent<Rigidbody>();
    EXPECT_EQ(box->AttachedRigidbody(), body);
    EXPECT_EQ(knob->AttachedRigidbody(), body);
    Steps(100);
    EXPECT_NEAR(block->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(TopAt(0), 2.f, 0.02f);  // the knob came down with it

    // A body on the child takes the knob away from the block's compound.
    Rigidbody* own = child->AddComponent<Rigidbody>();
    own->SetKinematic(true);
    EXPECT_EQ(knob->AttachedRigidbody(), own);
    EXPECT_EQ(box->AttachedRigidbody(), body);

    world.Destroy(body);
    Steps(1);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    block->GetTransform().SetPosition(Vec3(0, 6, 0));  // static now: stays up in the air
    Steps(30);
    EXPECT_EQ(block->GetTransform().Position().y, 6.f);
    EXPECT_NEAR(TopAt(0), 7.5f, 1e-3f);  // the knob, on its own kinematic body, followed
}

TEST_F(ColliderTest, CollidersReparentedIntoABodyJoinIt) {
    Rigidbody* body = Object("Body", Vec3(0, 10, 0))->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity(Vec3(0, 0, 1));
    BoxCollider* loose = Box("Loose", Vec3(3, 10, 0), Vec3(1, 1, 1));
    loose->Owner()->SetParent(body->Owner());
    Steps(50);
    EXPECT_EQ(loose->AttachedRigidbody(), body);
    EXPECT_NEAR(TopAt(3, 1), 10.5f, 1e-3f);
    loose->Owner()->SetParent(nullptr);
    Steps(1);
    EXPECT_EQ(loose->AttachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, TemplatesSetBodyAndColliderFields) {
    RegisterPhysicsComponents(world.Registry());
    world.Resources().AddTemplate("Crate", nlohmann::json::parse(R"({
        "name": "Crate", "transform": {"position": [0, 3, 0]},
        "components": [{"type": "Rigidbody", "mass": 4, "drag": 0.5, "angularDrag": 1,
                        "useGravity": false, "isKinematic": false, "constraints": 56}],
        "children": [
            {"name": "Lid", "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 0.5, 2]}]},
            {"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.25, "isTrigger": true}]},
            {"name": "Leg", "components": [{"type": "CapsuleCollider", "radius": 0.1, "height": 3,
                                            "direction": 0, "enabled": false}]}]})"));
    SceneObject* crate = world.Instantiate("Crate");
    ASSERT_NE(crate, nullptr);
    auto* body = crate->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Mass(), 4.f);
    EXPECT_EQ(body->Drag(), 0.5f);
    EXPECT_EQ(body->AngularDrag(), 1.f);
    EXPECT_FALSE(body->UseGravity());
    EXPECT_EQ(body->Constraints(), kFreezeRotation);
    auto* lid = crate->FindChild("Lid")->GetComponent<BoxCollider>();
    EXPECT_EQ(lid->Center(), Vec3(0, 1, 0));
    EXPECT_EQ(lid->Size(), Vec3(2, 0.5f, 2));
    EXPECT_TRUE(crate->FindChild("Ball")->GetComponent<SphereCollider>()->IsTrigger());
    auto* leg = crate->FindChild("Leg")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(leg->Height(), 3.f);
    EXPECT_EQ(leg->Direction(), 0);
    EXPECT_FALSE(leg->Enabled());
    Steps(10);
    EXPECT_NEAR(TopAt(0), 4.25f, 1e-3f);
    EXPECT_TRUE(std::isnan(TopAt(1.4f)));                // the disabled leg would reach out to x 1.5
    EXPECT_EQ(crate->GetTransform().Position().y, 3.f);  // no gravity for this one
}

// A collider standing still is skipped by the sync unless what game code set on it changed.
TEST_F(ColliderTest, ChangesMadeToAStillStaticColliderAreTakenUp) {
    BoxCollider* box = Box("Box", Vec3(0.f), Vec3(1.f));
    Steps(2);
    ASSERT_NEAR(TopAt(0), 0.5f, 1e-3f);
    box->SetSize(Vec3(1, 3, 1));
    Steps(1);
    EXPECT_NEAR(TopAt(0), 1.5f, 1e-3f);
    box->SetCenter(Vec3(0, 1, 0));
    Steps(1);
    EXPECT_NEAR(TopAt(0), 2.5f, 1e-3f);
    box->Owner()->SetLayer(2);  // "Ignore Raycast"
    Steps(1);
    EXPECT_TRUE(std::isnan(TopAt(0)));
}

// A kind of collider the engine does not know, with a setting of its own.
class Slab : public Collider {
  public:
    float thickness = 1;
    ShapeParams Shape() const override {
        ShapeParams p;
        p.kind = ShapeKind::Box;
        p.center = Center();
        p.size = Vec3(4, thickness, 4);
        return p;
    }
};

struct SettingCase {
    const char* name;
    std::function<Collider*(SceneObject*)> make;  // on an object at the origin
    std::function<void(Collider&)> change;
    float before, after;  // the top of what is solid at x = 0; NaN for nothing
};

class SettingTest : public ColliderTest, public ::testing::WithParamInterface<SettingCase> {};

// Every setting of every kind of collider counts, though the sync skips still ones.
TEST_P(SettingTest, EachSettingOfAStillColliderIsTakenUp) {
    const SettingCase& c = GetParam();
    Collider* collider = c.make(Object("Shape"));
    Steps(2);
    ExpectSolidTop(c.before);
    c.change(*collider);
    Steps(1);
    ExpectSolidTop(c.after);
}

template <class T>
T& As(Collider& c) {
    return static_cast<T&>(c);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingTest,
    ::testing::Values(
        SettingCase{"SphereRadius", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); },
                    [](Collider& c) { As<SphereCollider>(c).SetRadius(1.5f); }, 0.5f, 1.5f},
        SettingCase{"SphereCentre", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); },
                    [](Collider& c) { c.SetCenter(Vec3(0, 1, 0)); }, 0.5f, 1.5f},
        SettingCase{"CapsuleHeight", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); },
                    [](Collider& c) { As<CapsuleCollider>(c).SetHeight(5); }, 1.5f, 2.5f},
        SettingCase{"CapsuleRadius", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 0); },
                    [](Collider& c) { As<CapsuleCollider>(c).SetRadius(1); }, 0.5f, 1.f},
        SettingCase{"CapsuleDirection", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); },
                    [](Collider& c) { As<CapsuleCollider>(c).SetDirection(0); }, 1.5f, 0.5f},
        SettingCase{"CapsuleCentre", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); },
                    [](Collider& c) { c.SetCenter(Vec3(0, -1, 0)); }, 1.5f, 0.5f},
        SettingCase{"BoxBecomesATrigger", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                    [](Collider& c) { c.SetTrigger(true); }, 0.5f, NAN},
        SettingCase{"OwnKindsOwnSetting", [](SceneObject* o) { return o->AddComponent<Slab>(); },
                    [](Collider& c) { As<Slab>(c).thickness = 3; }, 0.5f, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// A setter tells the world of its change, which then looks at that collider's settings alone:
// the change has to count wherever the collider is in its life and whatever it belongs to.
enum class Moment {
    BeforeBullet,   // changed as soon as it is added, before any sync put it into Bullet
    Settled,        // changed after it has stood in Bullet for some steps
    WhileDisabled,  // changed while disabled, then enabled again
    AfterAGap,      // changed just after a collider registered before it left
};
enum class Holder { Static, KinematicBody };

struct SetterCase {
    const char* name;
    std::function<Collider*(SceneObject*)> make;  // on an object at the origin
    std::function<void(Collider&)> change;
    float before, after;  // the top of what is solid at x = 0; NaN for nothing
};

void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.name;
}

class SetterTest : public ColliderTest,
                   public ::testing::WithParamInterface<std::tuple<SetterCase, Moment, Holder>> {};

TEST_P(SetterTest, AChangeMadeThroughASetterShowsAtTheNextStep) {
    const auto& [c, moment, holder] = GetParam();
    // Registered before the shape, so that its leaving moves the shape's place in the books.
    BoxCollider* leaver = Box("Leaver", Vec3(50, 0, 0), Vec3(1.f));
    SceneObject* parent = nullptr;
    if (holder == Holder::KinematicBody) {
        parent = Object("Body");
        parent->AddComponent<Rigidbody>()->SetKinematic(true);
    }
    Collider* collider = c.make(Object("Shape", Vec3(0.f), parent));
    if (moment != Moment::BeforeBullet) {
        Steps(2);
        ExpectSolidTop(c.before);
    }
    if (moment == Moment::WhileDisabled) collider->SetEnabled(false);
    if (moment == Moment::AfterAGap) leaver->SetEnabled(false);
    c.change(*collider);
    if (moment == Moment::WhileDisabled) collider->SetEnabled(true);
    Steps(1);
    ExpectSolidTop(c.after);
}

std::string SetterCaseName(const ::testing::TestParamInfo<SetterTest::ParamType>& info) {
    static const char* const kMoments[] = {"BeforeBullet", "Settled", "WhileDisabled", "AfterAGap"};
    const auto& [c, moment, holder] = info.param;
    return std::string(c.name) + "_" + kMoments[int(moment)] +
           (holder == Holder::Static ? "_Static" : "_OnABody");
}

INSTANTIATE_TEST_SUITE_P(
    Setters, SetterTest,
    ::testing::Combine(
        ::testing::Values(
            SetterCase{"BoxSize", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                       [](Collider& c) { As<BoxCollider>(c).SetSize(Vec3(1, 3, 1)); }, 0.5f, 1.5f},
            SetterCase{"BoxCentre", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                       [](Collider& c) { c.SetCenter(Vec3(0, 2, 0)); }, 0.5f, 2.5f},
            SetterCase{"BoxBecomesATrigger", [](SceneObject* o) { return o->AddComponent<BoxCollider>(); },
                       [](Collider& c) { c.SetTrigger(true); }, 0.5f, NAN},
            SetterCase{"TriggerBecomesSolid",
                       [](SceneObject* o) {
                           auto* box = o->AddComponent<BoxCollider>();
                           box->SetTrigger(true);
                           return box;
                       },
                       [](Collider& c) { c.SetTrigger(false); }, NAN, 0.5f},
            SetterCase{"SphereRadius", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); },
                       [](Collider& c) { As<SphereCollider>(c).SetRadius(2); }, 0.5f, 2.f},
            SetterCase{"SphereCentre", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); },
                       [](Collider& c) { c.SetCenter(Vec3(0, -1, 0)); }, 0.5f, -0.5f},
            SetterCase{"CapsuleRadius", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 0); },
                       [](Collider& c) { As<CapsuleCollider>(c).SetRadius(1); }, 0.5f, 1.f},
            SetterCase{"CapsuleHeight", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); },
                       [](Collider& c) { As<CapsuleCollider>(c).SetHeight(5); }, 1.5f, 2.5f},
            SetterCase{"CapsuleDirection", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 1); },
                       [](Collider& c) { As<CapsuleCollider>(c).SetDirection(2); }, 1.5f, 0.5f},
            SetterCase{"CapsuleCentre", [](SceneObject* o) { return Capsule(o, 0.5f, 3, 2); },
                       [](Collider& c) { c.SetCenter(Vec3(0, 1, 0)); }, 0.5f, 1.5f}),
        ::testing::Values(Moment::BeforeBullet, Moment::Settled, Moment::WhileDisabled, Moment::AfterAGap),
        ::testing::Values(Holder::Static, Holder::KinematicBody)),
    SetterCaseName);

// A trigger carried by a body has an object of its own, which must follow what game code does
// to the trigger between steps, not only the body's moves.
TEST_F(ColliderTest, ATriggerCarriedByABodyFollowsItsOwnMovesAndLayer) {
    Rigidbody* body = Object("Body", Vec3(0, 5, 0))->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    BoxCollider* sensor = Box("Sensor", Vec3(4, 0, 0), Vec3(1.f), body->Owner());
    sensor->SetTrigger(true);
    Steps(2);
    EXPECT_NEAR(TopAt(4), 5.5f, 1e-3f);
    sensor->GetTransform().SetLocalPosition(Vec3(8, 1, 0));
    Steps(1);
    EXPECT_TRUE(std::isnan(TopAt(4)));
    EXPECT_NEAR(TopAt(8), 6.5f, 1e-3f);
    body->GetTransform().SetPosition(Vec3(0, 7, 0));
    Steps(1);
    EXPECT_NEAR(TopAt(8), 8.5f, 1e-3f);
    sensor->Owner()->SetLayer(2);  // "Ignore Raycast"
    Steps(1);
    EXPECT_TRUE(std::isnan(TopAt(8)));
}

// Members keep their place within their body whatever it does; what is above the body still
// scales them.
TEST_F(ColliderTest, MembersOfABodyAreRescaledWhenSomethingAboveTheBodyIsScaled) {
    SceneObject* stand = Object("Stand");
    Rigidbody* body = Object("Body", Vec3(0, 5, 0), stand)->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    Box("Block", Vec3(0, 1, 0), Vec3(1.f), body->Owner());
    Steps(2);
    EXPECT_NEAR(TopAt(0), 6.5f, 1e-3f);
    stand->GetTransform().SetLocalScale(Vec3(1, 2, 1));
    Steps(1);
    EXPECT_NEAR(TopAt(0), 13.f, 1e-3f);  // the body at 10, the block from 11 to 13
}

// A body whose parts grow as it falls (legs growing out of the hub) lands and rests as one built
// at the grown size: the grown shapes, the body's bounds and its mass all follow.
TEST_F(ColliderTest, ABodyWhosePartsGrowRestsAsOneBuiltGrown) {
    Floor();
    auto runner = [&](const std::string& name, float x, float startScale) {
        SceneObject* root = Object(name, Vec3(x, 4, 0));
        Rigidbody* body = root->AddComponent<Rigidbody>();
        body->SetConstraints(kFreezeRotation | kFreezePositionZ);
        SceneObject* hub = Object("Hub", Vec3(0.f), root);
        hub->GetTransform().SetLocalScale(Vec3(startScale));
        SceneObject* leg = Object("Leg", Vec3(0.f), hub);
        Capsule(leg, 0.2f, 2, 1);
        Box("Foot", Vec3(0, -1, 0), Vec3(0.6f, 0.2f, 0.6f), hub);
        return std::pair{body, hub};
    };
    auto [grown, hub] = runner("Grown", -5, 0.3f);
    auto [built, unused] = runner("Built", 5, 1.f);
    (void)unused;
    for (int i = 1; i <= 10; ++i) {
        hub->GetTransform().SetLocalScale(Vec3(0.3f + 0.07f * float(i)));
        Steps(1);
    }
    Steps(100);
    EXPECT_NEAR(grown->GetTransform().Position().y, built->GetTransform().Position().y, 1e-3f);
    EXPECT_NEAR(grown->GetTransform().Position().y, 1.1f, 0.05f);  // the foot's bottom on the floor
}

// Colliders leave gaps behind when they go; the ones left, and those added later, still count.
TEST_F(ColliderTest, CollidersLeftAfterOthersGoStayWhereTheyAre) {
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(Box("Box" + std::to_string(i), Vec3(float(i) * 3, 0, 0), Vec3(1.f)));
    Steps(1);
    for (int i : {0, 3, 4, 7})
        boxes[size_t(i)]->SetEnabled(false);
    Box("Late", Vec3(30, 1, 0), Vec3(1.f));
    Steps(1);
    boxes[2]->GetTransform().SetPosition(Vec3(6, 2, 0));
    boxes[3]->SetEnabled(true);
    Steps(1);
    const float expected[] = {NAN, 0.5f, 2.5f, 0.5f, NAN, 0.5f, 0.5f, NAN};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(TopAt(float(i) * 3)));
        else
            EXPECT_NEAR(TopAt(float(i) * 3), expected[i], 1e-3f);
    }
    EXPECT_NEAR(TopAt(30), 1.5f, 1e-3f);
}

}  // namespace
}  // namespace engine
