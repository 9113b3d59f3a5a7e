#pragma once
// The physics layer's own bookkeeping over Bullet. Included by engine/physics sources only, so
// that nothing outside the engine ever sees a Bullet header.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_listener.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace engine::physics_internal {

// What the user pointer of each Bullet object we own points at.
enum class Kind : uint8_t { Static, Trigger, Body };

struct Record {
    explicit Record(Kind k) : kind(k) {}
    Kind kind;
};

struct BodyState;

// Signature of an object's chain of ancestors: `pose` changes with any local change along it,
// `links` when the chain itself changes (reparenting), `scale` with the scale of the body. For
// a member of a compound, the chain ends at its body's parent: the body's own moves do not
// move it within the body, and all above is summed up by the parent's world version.
struct ChainHash {
    uint64_t pose = 0;
    uint64_t links = 0;
    uint64_t scale = 0;
    bool operator==(const ChainHash&) const = default;
};

struct ColliderState : Record {
    ColliderState() : Record(Kind::Static) {}
    Collider* collider = nullptr;
    BulletWorld* world = nullptr;
    uint64_t serial = 0;
    // The compound it is part of, or for a trigger the body it follows; null when static.
    BodyState* body = nullptr;
    bool trigger = false;
    ShapeParams params;
    Vec3 scale{1.f};  // the world scale the shape was built for
    std::unique_ptr<btCollisionShape> shape;
    btTransform offset;  // shape pose in the collider object's unscaled frame
    // Static and trigger colliders have an object of their own; members of a compound do not.
    std::unique_ptr<btCollisionObject> object;
    int layer = 0;
    ChainHash chain;
    size_t index = 0;  // slot in BulletWorld::colliders_ and BulletWorld::watches_
    int memberIndex = -1;
    // The step in which it last moved within its body; see BulletWorld::MovedWithinBody.
    uint64_t movedInStep = 0;
    // Its slot in BulletWorld::pendingStatics_ while it waits to go into Bullet.
    size_t pendingSlot = ~size_t(0);  // BulletWorld::kNotPending
};

struct BodyState : Record {
    BodyState() : Record(Kind::Body) {}
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderState*> members;
    std::vector<ColliderState*> triggers;
    bool compoundDirty = true;
    // A member's shape changed size in place: its mass and bounds are worked out again.
    bool massDirty = false;
    // A setter of the body was called since its settings were last read.
    bool settingsChanged = false;
    bool kinematic = false;
    float mass = 1;
    int constraints = 0;
    int layer = 0;
    // The owner's world version when its pose was last given to Bullet or taken from it.
    uint64_t seenVersion = ~0ull;
    // Pending until the next step.
    Vec3 force{0.f}, acceleration{0.f}, impulse{0.f}, velocityChange{0.f};
    // Shapes replaced since the compound was last rebuilt, which it may still point at.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
};

using PairKey = std::pair<uint64_t, uint64_t>;  // collider serials, lower first

struct ActivePair {
    PairKey key;
    Ref<Collider> a, b;
    // Which sides have heard the enter, and so are owed the exit.
    bool announcedA = false, announcedB = false;
};

class BulletWorld {
  public:
    explicit BulletWorld(World& world);
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    // Registers every live collider and body of the world not registered yet.
    void RegisterExisting();
    // A setting of the collider changed: the next sync looks at its settings.
    void SettingsChanged(ColliderState& cs);

    // Everything, as ray casts and SyncTransforms want it.
    void Sync();
    // See Physics::CheckEverySync.
    void CheckEverySync(std::function<void(const std::string&)> report);
    // The records behind a collider and a body, null while they are out of the world: for the
    // checking mode's own tests, which make them stale by hand.
    static ColliderState* StateOf(const Collider& collider) { return collider.state_; }
    static BodyState* StateOf(const Rigidbody& rb) { return rb.state_; }
    void Step(float dt);
    // Whether a step may leave a moved static collider where Bullet last had it while it is far
    // from every body; off, every move reaches Bullet at the next step.
    bool deferFarColliders = true;
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
                 uint32_t layerMask, TriggerQuery triggers);
    // See Physics::MayWait.
    WaitAnswer MayWait(WaitingMotion& motion, const SceneObject& root, float margin, bool unseen);
    // Drops a waiting motion without catching it up; Release catches it up first.
    void Forget(WaitingMotion& motion);
    void Release(WaitingMotion& motion);

    Vec3 gravity{0.f, -9.81f, 0.f};
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    bool ShouldPair(const Record& a, const Record& b) const;

    World& GetWorld() const { return world_; }
    // Whether the manifold's points lie on a compound member that game code moved within its
    // body for the step now being solved (legs turned about their hub).
    bool MovedWithinBody(const btPersistentManifold& manifold) const;
    // The pair of collider serials a manifold's points lie on, lower first; {0, 0} when empty.
    PairKey ManifoldKey(const btPersistentManifold& manifold) const;

    // Rigidbody's window into its state.
    static Vec3 Velocity(const BodyState& s);
    static void SetVelocity(BodyState& s, const Vec3& v);
    static Vec3 AngularVelocity(const BodyState& s);
    static void SetAngularVelocity(BodyState& s, const Vec3& v);

  private:
    enum class EventType { TriggerExit, CollisionExit, CollisionEnter, TriggerEnter, TriggerStay };
    struct Found {
        bool trigger;
        PairKey key;
        ColliderState* a;
        ColliderState* b;
        Vec3 point, normal;  // normal points from b towards a
        float separation;
    };
    struct Event {
        EventType type;
        PairKey key;
        Ref<Collider> a, b;
        bool announcedA = false, announcedB = false;
        size_t firstPoint = 0, pointCount = 0;
    };
    struct Point {
        Vec3 point, normal;  // normal points from b towards a
        float separation;
    };

    ColliderState* NewCollider(Collider& collider);
    void Attach(ColliderState& cs);
    void Detach(ColliderState& cs);
    void Reattach(ColliderState& cs);
    BodyState* ResolveOwner(const Collider& collider) const;
    // True when `inPlace` let it make the shape again where the old one stood.
    bool BuildShape(ColliderState& cs, const ShapeParams& params, const Vec3& scale, bool inPlace = false);
    void AddOwnObject(ColliderState& cs);
    void InsertOwnObject(ColliderState& cs);
    void InsertPendingStatics();
    void RemoveOwnObject(ColliderState& cs);
    btTransform WorldPose(const ColliderState& cs) const;
    btTransform MemberPose(const ColliderState& cs) const;
    void RebuildCompound(BodyState& bs);
    void UpdateMassProps(BodyState& bs);
    void ConfigureBody(BodyState& bs);
    void AddBody(BodyState& bs);
    void RemoveBody(BodyState& bs);
    void SyncBody(BodyState& bs);
    void SyncCollider(ColliderState& cs);
    void ReaddAll();
    void Sync(bool deferFar, float dt);
    void SyncWatches(bool deferFar);
    void SyncCompounds();
    void FindReach(float dt);
    void Integrate(BodyState& bs, float dt);
    void WriteBack(BodyState& bs, const btVector3& positionBefore);
    void Gather();
    void Diff(std::vector<ActivePair>& active, bool trigger, EventType enter, std::optional<EventType> stay,
              EventType exit);
    static ActivePair* FindPair(std::vector<ActivePair>& active, const PairKey& key);
    void Dispatch();
    void EndPairs(const ColliderState& cs);
    void DeliverSide(EventType type, Collider& self, Collider& other, const Event& ev, bool flip);
    void Deliver(EventType type, Collider& self, Collider& other, std::span<const ContactPoint> contacts);
    // The listening components of an object, as indices into its components, kept while
    // World::ComponentChanges holds.
    struct ListenerSpan {
        const SceneObject* object;
        uint32_t first, count;  // in listeners_
    };
    const ListenerSpan& ListenersOf(const SceneObject& object);
    std::vector<ListenerSpan> listenerObjects_;
    std::vector<std::pair<uint32_t, CollisionListener*>> listeners_;
    uint64_t listenersAt_ = ~0ull;
    // Objects looked up before the lists start again, so that the search stays short; the
    // depth of nested deliveries (a handler's may end contacts), as only the outermost may.
    static constexpr size_t kMaxListenerObjects = 64;
    int deliverDepth_ = 0;
    static ChainHash HashChain(const SceneObject* object, const SceneObject* body);
    static uint64_t HashLinks(const SceneObject* object);

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    // In registration order, which the sync and re-adding keep; a removed collider leaves an
    // empty slot until the next sync closes the gaps, so that tearing a track down is linear.
    std::vector<std::unique_ptr<ColliderState>> colliders_;
    // What the sync looks at for every collider every step, side by side and one pointer away
    // from what it reads, so that a track standing still costs one pass over this array.
    struct Watch {
        // What the pass over a still collider reads, first.
        const SceneObject* owner = nullptr;
        // The owner's world version at the last sync: while it holds, the chain cannot have
        // changed.
        uint64_t seenVersion = ~0ull;
        // Copies of the collider state's settings, kept by Remember; a kind of collider of one's
        // own is compared with the state's shape.
        int layer = 0;
        bool member = false;
        // A setter was called since Remember; only then are an engine kind's settings looked at.
        bool changed = false;
        // An engine kind, whose setters say when a setting changed; any other kind is asked for
        // its shape at every sync.
        bool ownKind = false;
        bool trigger = false;
        // Static or a trigger on its own: it can only meet bodies, so while far from all of
        // them a move may wait.
        bool deferrable = false;
        // The farthest any of the shape reaches from the owner's origin, in its local units.
        float extent = 0;
        ColliderState* cs = nullptr;  // null in a gap
        const Collider* collider = nullptr;
        // The owner's world version when a move of it was last left waiting, and the step.
        uint64_t deferredVersion = ~0ull;
        uint64_t deferredInStep = 0;

        // World::ParentChanges when the chain was last found to be the one hashed; while it
        // holds, the chain need not be walked again.
        uint64_t linksCheckedAt = ~0ull;
    };
    std::vector<Watch> watches_;
    void Remember(const ColliderState& cs);
    static bool Unchanged(const Watch& w);
    bool SameChain(Watch& w) const;
    bool colliderGaps_ = false;
    void CloseColliderGaps();
    std::vector<std::unique_ptr<BodyState>> bodies_;
    // The objects that have registered bodies, and how many each: a collider's owner is found
    // without asking every component along its chain, which for an object of many colliders
    // made registering them grow with the square of their count.
    std::unordered_map<const SceneObject*, std::pair<BodyState*, int>> bodyOwners_;
    uint64_t nextSerial_ = 1;
    uint64_t step_ = 1;  // the step the next Sync prepares
    std::array<uint32_t, Layers::kCount> layerMasks_;
    bool layersChanged_ = false;

    std::vector<Found> found_, foundScratch_;
    std::vector<ActivePair> triggers_, contacts_, nextPairs_;
    std::vector<Event> events_, eventScratch_;
    std::vector<Point> points_;
    struct EndedPair {
        EventType type;
        ActivePair pair;
    };
    std::vector<EndedPair> endedScratch_;
    std::vector<ContactPoint> sideContacts_;
    std::vector<btVector3> positionsBefore_;
    // Static colliders not yet in Bullet; a slot is null once its collider left first.
    std::vector<ColliderState*> pendingStatics_;
    static constexpr size_t kNotPending = ~size_t(0);
    // Moved deferrable colliders waiting for the bodies' reach, as indices into watches_.
    std::vector<size_t> moved_;
    // Where, as far as this step goes, a body or a trigger it carries could meet anything.
    struct Reach {
        btVector3 lo, hi;
    };
    std::vector<Reach> reach_;
    Reach reachAll_;          // holds every one of reach_
    uint64_t reachStep_ = 0;  // the step reach_ was found for
    bool Reaches(const Watch& w) const;
    bool MeetsReach(const btVector3& lo, const btVector3& hi) const;

    // The checking mode (bullet_sync_check.cpp): null while off.
    std::function<void(const std::string&)> checkReport_;
    void CheckSync(bool deferFar);
    void CheckRegistration();
    void CheckCollider(const ColliderState& cs, bool deferFar);
    void CheckBounds(const ColliderState& cs);
    void CheckWaitingMove(const ColliderState& cs);
    void CheckBody(const BodyState& bs);
    void CheckPairs();
    void Mismatch(const Component& who, const std::string& field, const std::string& simulation,
                  const std::string& scene) const;
    void Mismatch(const std::string& what, const std::string& field, const std::string& simulation,
                  const std::string& scene) const;
    // Kept from one check to the next, as the check runs at every step of every physics test.
    ColliderState checkFresh_;
    std::vector<Collider*> checkColliders_;
    std::vector<Rigidbody*> checkBodies_;
    std::unordered_map<const SceneObject*, const Rigidbody*> checkBodyOn_;
    const Rigidbody* CheckOwningBody(const Collider& c) const;

    // Motions keeping their moves (Physics::MayWait), the root of what each moves and its margin.
    struct Waiting {
        WaitingMotion* motion;
        const SceneObject* root;
        float margin;
    };
    std::vector<Waiting> waiting_, waitingScratch_;
    std::vector<Collider*> boundsScratch_;
    void CatchUpAll();
    // Those that a body could reach over this step; true when any was.
    bool CatchUpNear();
    btVector3 WaitingCentre(const Waiting& w) const;
    float WaitingRadius(Waiting& w);
};

}  // namespace engine::physics_internal
