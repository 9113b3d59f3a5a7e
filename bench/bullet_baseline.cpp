#include "bench/bullet_baseline.h"

#include <btBulletDynamicsCommon.h>

namespace bench {
namespace {
// The physics layer's friction for every collider: Bullet multiplies the two sides' to 0.6.
constexpr float kFriction = 0.7746f;
}  // namespace

struct BulletBaseline::Impl {
    struct Runner {
        std::unique_ptr<btCompoundShape> compound;
        std::vector<std::unique_ptr<btCollisionShape>> legShapes;
        std::vector<Leg> legs;
        std::unique_ptr<btRigidBody> body;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btVector3 gravity{0, 0, 0};
    std::vector<std::unique_ptr<btBoxShape>> boxShapes;
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    std::vector<Runner> runners;
    float hubDegrees = 0;

    static btTransform LegPose(const Leg& leg, float hub) {
        return btTransform(btQuaternion(btVector3(0, 0, 1), btRadians(hub + leg.degrees)),
                           btVector3(0, 0, leg.z));
    }

    // Runners and boxes are declared after the world, so they are destroyed before it; they must
    // leave it here, while still alive.
    ~Impl() {
        for (auto& r : runners)
            world.removeRigidBody(r.body.get());
        for (auto& b : boxes)
            world.removeCollisionObject(b.get());
    }
};

BulletBaseline::BulletBaseline(const std::vector<Box>& boxes, const Vec3& gravity)
    : impl_(std::make_unique<Impl>()) {
    // The same choices the physics layer makes, so that both run the same race and only the
    // layer's own work is measured: gravity added to the velocity before the step rather than
    // by Bullet in it, the layer's friction, and the solving the layer gives the contacts of
    // colliders turned within their body (every leg turns every step here).
    impl_->gravity = btVector3(gravity.x, gravity.y, gravity.z);
    impl_->world.setGravity(btVector3(0, 0, 0));
    impl_->world.setForceUpdateAllAabbs(false);
    impl_->world.getSolverInfo().m_splitImpulsePenetrationThreshold = SIMD_INFINITY;
    impl_->world.getSolverInfo().m_erp2 = 1;
    for (const Box& b : boxes) {
        auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setFriction(kFriction);
        object->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z)));
        object->forceActivationState(ISLAND_SLEEPING);
        impl_->world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        impl_->boxShapes.push_back(std::move(shape));
        impl_->boxes.push_back(std::move(object));
    }
}

BulletBaseline::~BulletBaseline() = default;

int BulletBaseline::AddRunner(const Vec3& position, const std::vector<Leg>& legs) {
    Impl::Runner r;
    r.compound = std::make_unique<btCompoundShape>();
    r.legs = legs;
    for (const Leg& leg : legs) {
        auto shape = std::make_unique<btCapsuleShapeX>(leg.radius, leg.height - 2 * leg.radius);
        r.compound->addChildShape(Impl::LegPose(leg, impl_->hubDegrees), shape.get());
        r.legShapes.push_back(std::move(shape));
    }
    btVector3 inertia;
    r.compound->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, r.compound.get(), inertia);
    info.m_startWorldTransform.setOrigin(btVector3(position.x, position.y, position.z));
    r.body = std::make_unique<btRigidBody>(info);
    r.body->setLinearFactor(btVector3(1, 1, 0));
    r.body->setAngularFactor(btVector3(0, 0, 0));
    r.body->setFriction(kFriction);
    r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r.body->forceActivationState(DISABLE_DEACTIVATION);
    impl_->world.addRigidBody(r.body.get());
    impl_->runners.push_back(std::move(r));
    return int(impl_->runners.size()) - 1;
}

void BulletBaseline::Step(float dt, float hubDegrees, float speed) {
    impl_->hubDegrees += hubDegrees;
    for (auto& r : impl_->runners) {
        for (size_t i = 0; i < r.legs.size(); ++i)
            r.compound->updateChildTransform(int(i), Impl::LegPose(r.legs[i], impl_->hubDegrees), true);
        const btVector3 v = r.body->getLinearVelocity();
        r.body->setLinearVelocity(btVector3(speed, v.y() + impl_->gravity.y() * dt, 0));
    }
    impl_->world.stepSimulation(dt, 0, dt);
}

Vec3 BulletBaseline::Position(int runner) const {
    const btVector3& p = impl_->runners[size_t(runner)].body->getWorldTransform().getOrigin();
    return Vec3(p.x(), p.y(), p.z());
}

void BulletBaseline::Teleport(int runner, const Vec3& position) {
    btRigidBody& body = *impl_->runners[size_t(runner)].body;
    btTransform t = body.getWorldTransform();
    t.setOrigin(btVector3(position.x, position.y, position.z));
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    // Step keeps the vertical velocity, so the speed of a fall would otherwise survive the move.
    body.setLinearVelocity(btVector3(0, 0, 0));
}

}  // namespace bench
