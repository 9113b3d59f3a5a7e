#pragma once
// A world with a physics, stepped one physics step per frame, and helpers to build bodies and
// colliders and to record what the collision callbacks heard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_listener.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/physics_sync_check.h"

namespace engine::testing {

// Writes every callback as "<label> <Hook> <other collider's object>" into a shared list.
class CallbackLog : public Component, public CollisionListener {
  public:
    std::string label = "log";
    std::vector<std::string>* out = nullptr;
    // What each contact begin carried, copied out of the callback.
    struct Heard {
        Collider* self;
        Collider* other;
        Rigidbody* otherBody;
        SceneObject* otherObject;
        std::vector<ContactPoint> points;
    };
    std::vector<Heard> enters;
    std::function<void(const std::string& hook, Collider& other)> react;

    void OnCollisionEnter(const Collision& c) override {
        enters.push_back(
            {c.thisCollider, c.collider, c.rigidbody, c.object, {c.contacts.begin(), c.contacts.end()}});
        Write("CollisionEnter", *c.collider);
    }
    void OnCollisionExit(const Collision& c) override { Write("CollisionExit", *c.collider); }
    void OnTriggerEnter(Collider& other) override { Write("TriggerEnter", other); }
    void OnTriggerStay(Collider& other) override { Write("TriggerStay", other); }
    void OnTriggerExit(Collider& other) override { Write("TriggerExit", other); }

  private:
    void Write(const std::string& hook, Collider& other) {
        if (out) out->push_back(label + " " + hook + " " + other.Owner()->Name());
        if (react) react(hook, other);
    }
};

// An object at a local position, and a box collider on a new one: for fixtures of their own world.
inline SceneObject* MakeObject(World& world, const std::string& name, const Vec3& position,
                               SceneObject* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    return o;
}
inline BoxCollider* MakeBox(World& world, const std::string& name, const Vec3& position, const Vec3& size,
                            SceneObject* parent = nullptr) {
    auto* box = MakeObject(world, name, position, parent)->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
}

class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() : physics(world.Service<Physics>()) { legrace::testing::CheckPhysicsSyncs(physics); }

    // Frames of exactly one physics step each.
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.Tick(kStep);
    }

    SceneObject* Object(const std::string& name, const Vec3& position = Vec3(0.f),
                        SceneObject* parent = nullptr) {
        return MakeObject(world, name, position, parent);
    }
    BoxCollider* Box(const std::string& name, const Vec3& position, const Vec3& size,
                     SceneObject* parent = nullptr) {
        return MakeBox(world, name, position, size, parent);
    }
    // A floor whose top face is at y = 0, centred on x = 0.
    BoxCollider* Floor(float width = 40.f) { return Box("Floor", Vec3(0, -0.5f, 0), Vec3(width, 1, 10)); }
    Rigidbody* Ball(const std::string& name, const Vec3& position, float radius = 0.5f) {
        SceneObject* o = Object(name, position);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        return o->AddComponent<Rigidbody>();
    }
    CallbackLog* Listen(SceneObject* object, const std::string& label) {
        auto* log = object->AddComponent<CallbackLog>();
        log->label = label;
        log->out = &calls;
        return log;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    // Before the world, which reports the contacts it ends while it is torn down.
    std::vector<std::string> calls;
    World world;
    Physics& physics;
};

}  // namespace engine::testing
