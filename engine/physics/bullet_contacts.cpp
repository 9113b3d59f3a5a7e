// Contacts and trigger overlaps: gathered from Bullet's manifolds after each step, diffed
// against the last step, and delivered to the listeners.
#include "engine/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_support.h"

namespace engine::physics_internal {

// Whether either side of the manifold is a body's member collider that was moved in the current
// step. The answer rests on contact point 0 alone, whose m_index0 belongs to body 0 and m_index1
// to body 1.
bool BulletWorld::MovedWithinBody(const btPersistentManifold& manifold) const {
    if (manifold.getNumContacts() == 0) return false;
    const btManifoldPoint& p = manifold.getContactPoint(0);
    for (auto [object, index] :
         {std::pair{manifold.getBody0(), p.m_index0}, std::pair{manifold.getBody1(), p.m_index1}}) {
        Record* r = RecordOf(object);
        if (!r || r->kind != Kind::Body) continue;
        const ColliderState* member = ColliderOf(r, index);
        if (member && member->movedInStep == step_) return true;
    }
    return false;
}

PairKey BulletWorld::ManifoldKey(const btPersistentManifold& manifold) const {
    // A manifold holds the points of one collider against one other; without points it adds
    // nothing to solve, and where it goes does not matter.
    if (manifold.getNumContacts() == 0) return {0, 0};
    const btManifoldPoint& p = manifold.getContactPoint(0);
    const ColliderState* a = ColliderOf(RecordOf(manifold.getBody0()), p.m_index0);
    const ColliderState* b = ColliderOf(RecordOf(manifold.getBody1()), p.m_index1);
    const uint64_t sa = a ? a->serial : 0, sb = b ? b->serial : 0;
    return {std::min(sa, sb), std::max(sa, sb)};
}

// ---- contacts and triggers -----------------------------------------------------------------

void BulletWorld::Gather() {
    found_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        // Bullet keeps a manifold while two bounding boxes overlap, so one without points is no
        // contact.
        if (n == 0) continue;
        Record* ra = RecordOf(m->getBody0());
        Record* rb = RecordOf(m->getBody1());
        if (!ra || !rb) continue;
        const bool trigger = ra->kind == Kind::Trigger || rb->kind == Kind::Trigger;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Overlap means touching or deeper; contacts count from the moment Bullet keeps a point.
            if (trigger && p.getDistance() > 0) continue;
            ColliderState* a = ColliderOf(ra, p.m_index0);
            ColliderState* b = ColliderOf(rb, p.m_index1);
            if (!a || !b || a == b) continue;
            Vec3 normal = ToVec(p.m_normalWorldOnB);
            // The lower serial goes first, so two colliders get the same key whichever way round
            // Bullet holds them: serials 9 and 4 give {4, 9}. The normal points from b towards a,
            // and must turn with the swap to keep doing so.
            if (a->serial > b->serial) {
                std::swap(a, b);
                normal = -normal;
            }
            // Midway between the two surfaces, so the point does not depend on which collider is
            // a.
            const Vec3 point = (ToVec(p.getPositionWorldOnA()) + ToVec(p.getPositionWorldOnB())) * 0.5f;
            found_.push_back({trigger, {a->serial, b->serial}, a, b, point, normal, p.getDistance()});
        }
    }
    // Contacts sort before triggers, and by key within each, so all points of a pair lie side by
    // side. Diff relies on both: it takes one block per call and merges it with a list in the same
    // key order. Stability keeps a pair's points in the order they were gathered.
    StableSort(found_, foundScratch_, [](const Found& x, const Found& y) {
        return std::tie(x.trigger, x.key) < std::tie(y.trigger, y.key);
    });
}

// Merges last step's pairs with the found ones, both sorted by key. With {1,2} and {3,4} active
// and {1,2} and {2,5} found, {1,2} stays, {2,5} enters and {3,4} exits. Only queues events;
// Dispatch calls the handlers.
void BulletWorld::Diff(std::vector<ActivePair>& active, bool trigger, EventType enter,
                       std::optional<EventType> stay, EventType exit) {
    nextPairs_.clear();
    auto f = std::find_if(found_.begin(), found_.end(),
                          [trigger](const Found& x) { return x.trigger == trigger; });
    size_t i = 0;
    // The announced flags travel in the event, because the pair is gone from the active list by
    // the time Dispatch handles its exit.
    auto exitOne = [&](const ActivePair& p) {
        events_.push_back({exit, p.key, p.a, p.b, p.announcedA, p.announcedB, 0, 0});
    };
    while (f != found_.end() && f->trigger == trigger) {
        // Skips to the end of this pair's run of points, so that many points still make one event.
        auto last = f;
        while (last != found_.end() && last->trigger == trigger && last->key == f->key)
            ++last;
        while (i < active.size() && active[i].key < f->key)
            exitOne(active[i++]);
        if (i < active.size() && active[i].key == f->key) {
            // The old entry is carried over whole, since its flags record which sides have heard
            // the enter.
            nextPairs_.push_back(active[i++]);
            if (stay) events_.push_back({*stay, f->key, f->a->collider, f->b->collider, false, false, 0, 0});
        } else {
            nextPairs_.push_back({f->key, f->a->collider, f->b->collider, false, false});
            // Kept as an offset and a count, which stay right when points_ grows and moves its
            // storage.
            const size_t first = points_.size();
            for (auto p = f; p != last; ++p)
                points_.push_back({p->point, p->normal, p->separation});
            events_.push_back(
                {enter, f->key, f->a->collider, f->b->collider, false, false, first, points_.size() - first});
        }
        f = last;
    }
    while (i < active.size())
        exitOne(active[i++]);
    // The new list was filled in key order, which the next Diff and the binary search in FindPair
    // need.
    active.swap(nextPairs_);
}

// Needs active sorted by key. The pointer goes stale once the list changes, so callers look the
// pair up again after each delivery.
ActivePair* BulletWorld::FindPair(std::vector<ActivePair>& active, const PairKey& key) {
    auto it = std::lower_bound(active.begin(), active.end(), key,
                               [](const ActivePair& p, const PairKey& k) { return p.key < k; });
    return it != active.end() && it->key == key ? &*it : nullptr;
}

void BulletWorld::Dispatch() {
    for (size_t i = 0; i < events_.size(); ++i) {
        // A copy, so the event stays valid even if events_ is reallocated while handlers run.
        const Event ev = events_[i];
        Collider* a = ev.a.Get();
        Collider* b = ev.b.Get();
        if (!a || !b) continue;
        const bool contact = ev.type == EventType::CollisionEnter || ev.type == EventType::CollisionExit;
        std::vector<ActivePair>& active = contact ? contacts_ : triggers_;
        // Exits come before the check for disabled colliders, so a side that heard the enter still
        // hears the exit when its partner has since been disabled.
        if (ev.type == EventType::TriggerExit || ev.type == EventType::CollisionExit) {
            if (ev.announcedA) Deliver(ev.type, *a, *b, {});
            if (ev.announcedB) Deliver(ev.type, *b, *a, {});
            continue;
        }
        // A callback earlier in this step may have disabled, or doomed, one of the two.
        if (!a->state_ || !b->state_ || Doomed(*a) || Doomed(*b)) continue;
        if (ev.type == EventType::TriggerStay) {
            // Looked up once per side, because the first handler may end the pair through
            // EndPairs, and then the second side must not hear a stay after its exit.
            if (ActivePair* p = FindPair(active, ev.key); p && p->announcedA) Deliver(ev.type, *a, *b, {});
            if (ActivePair* p = FindPair(active, ev.key); p && p->announcedB) Deliver(ev.type, *b, *a, {});
            continue;
        }
        // Enter: each side is marked before it hears, so that an exit caused by its own handler
        // reaches it, and a side that never heard the enter never hears the exit.
        if (ActivePair* p = FindPair(active, ev.key)) {
            p->announcedA = true;
            DeliverSide(ev.type, *a, *b, ev, false);
        }
        // If a's handler ended the pair, nothing is found here and b hears neither enter nor exit.
        if (ActivePair* p = FindPair(active, ev.key)) {
            p->announcedB = true;
            DeliverSide(ev.type, *b, *a, ev, true);
        }
    }
}

// The stored normal points towards a, so it is negated for b and each side gets one pointing
// towards itself: (0, 1, 0) for a is (0, -1, 0) for b. The span handed on views sideContacts_,
// which the next call clears.
void BulletWorld::DeliverSide(EventType type, Collider& self, Collider& other, const Event& ev, bool flip) {
    sideContacts_.clear();
    for (size_t k = 0; k < ev.pointCount; ++k) {
        const Point& p = points_[ev.firstPoint + k];
        sideContacts_.push_back({p.point, flip ? -p.normal : p.normal, p.separation, &self, &other});
    }
    Deliver(type, self, other, sideContacts_);
}

void BulletWorld::EndPairs(const ColliderState& cs) {
    // The ended pairs go on the end of one list kept for its storage; a handler that ends more
    // pairs from inside puts its own after these and takes them off again before it returns,
    // so the list is read by index and each entry copied out before it is delivered.
    const size_t first = endedScratch_.size();
    auto take = [&](std::vector<ActivePair>& active, EventType type) {
        for (const ActivePair& p : active)
            if (p.key.first == cs.serial || p.key.second == cs.serial) endedScratch_.push_back({type, p});
        std::erase_if(active, [&](const ActivePair& p) {
            return p.key.first == cs.serial || p.key.second == cs.serial;
        });
    };
    take(triggers_, EventType::TriggerExit);
    take(contacts_, EventType::CollisionExit);
    const size_t last = endedScratch_.size();
    for (size_t i = first; i < last; ++i) {
        const EndedPair e = endedScratch_[i];
        Collider* a = e.pair.a.Get();
        Collider* b = e.pair.b.Get();
        if (!a || !b) continue;
        if (e.pair.announcedA) Deliver(e.type, *a, *b, {});
        if (e.pair.announcedB) Deliver(e.type, *b, *a, {});
    }
    endedScratch_.resize(first);
}

const BulletWorld::ListenerSpan& BulletWorld::ListenersOf(const SceneObject& object) {
    // Every component of an object is asked whether it listens only once for as long as no
    // object gains or loses a component: a piece with hundreds of colliders hears hundreds of
    // contacts at once, and asking all its components for each of them grew with the square.
    // Started again only by the outermost delivery, whose earlier lists are no longer read.
    const uint64_t changes = world_.ComponentChanges();
    if (changes != listenersAt_ || (listenerObjects_.size() >= kMaxListenerObjects && deliverDepth_ == 1)) {
        listenerObjects_.clear();
        listeners_.clear();
        listenersAt_ = changes;
    }
    for (size_t i = listenerObjects_.size(); i-- > 0;)
        if (listenerObjects_[i].object == &object) return listenerObjects_[i];
    ListenerSpan span{&object, uint32_t(listeners_.size()), 0};
    const auto& components = object.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        if (auto* listener = dynamic_cast<CollisionListener*>(components[i].get())) {
            listeners_.push_back({uint32_t(i), listener});
            ++span.count;
        }
    }
    listenerObjects_.push_back(span);
    return listenerObjects_.back();
}

void BulletWorld::Deliver(EventType type, Collider& self, Collider& other,
                          std::span<const ContactPoint> contacts) {
    Rigidbody* otherBody = other.AttachedRigidbody();
    Collision collision{&self, &other, otherBody, otherBody ? otherBody->Owner() : other.Owner(), contacts};
    Rigidbody* ownBody = self.AttachedRigidbody();
    SceneObject* objects[2] = {self.Owner(),
                               ownBody && ownBody->Owner() != self.Owner() ? ownBody->Owner() : nullptr};
    auto call = [&](Component* c, CollisionListener* listener) {
        world_.Guard(c->TypeName().empty() ? "collision callback" : c->TypeName(), [&] {
            switch (type) {
                case EventType::CollisionEnter:
                    listener->OnCollisionEnter(collision);
                    break;
                case EventType::CollisionExit:
                    listener->OnCollisionExit(collision);
                    break;
                case EventType::TriggerEnter:
                    listener->OnTriggerEnter(other);
                    break;
                case EventType::TriggerStay:
                    listener->OnTriggerStay(other);
                    break;
                case EventType::TriggerExit:
                    listener->OnTriggerExit(other);
                    break;
            }
        });
    };
    ++deliverDepth_;
    for (SceneObject* object : objects) {
        if (!object) continue;
        // Copied out: a handler may deliver again and grow the lists.
        const ListenerSpan span = ListenersOf(*object);
        const uint64_t changes = world_.ComponentChanges();
        for (uint32_t k = 0; k < span.count; ++k) {
            const auto [index, listener] = listeners_[span.first + k];
            Component* c = object->Components()[index].get();
            if (!c->IsActiveAndEnabled()) continue;
            call(c, listener);
            if (world_.ComponentChanges() == changes) continue;
            // The handler added or took away components: the rest go by index over the object's
            // components as they are now, the newcomers included.
            for (size_t i = index + 1; i < object->Components().size(); ++i) {
                Component* next = object->Components()[i].get();
                if (!next->IsActiveAndEnabled()) continue;
                if (auto* l = dynamic_cast<CollisionListener*>(next)) call(next, l);
            }
            break;
        }
    }
    --deliverDepth_;
}

}  // namespace engine::physics_internal
