// Collider slots: registration, pose sync and the Bullet objects behind them.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
constexpr int FLAG_DYNAMIC = 1;
constexpr int FLAG_TRIGGER = 2;

btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Bullet pairs only what a body needs to be pushed by: at least one dynamic body, no
// trigger (the physics world tests triggers itself), layers that meet.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
        int fa = a->getUserIndex3(), fb = b->getUserIndex3();
        if (((fa | fb) & FLAG_DYNAMIC) == 0 || ((fa | fb) & FLAG_TRIGGER) != 0) return false;
        if (a->getUserPointer() == b->getUserPointer()) return false; // parts of one body
        return (Physics::CollisionMask(a->getUserIndex2()) >> b->getUserIndex2()) & 1u;
    }
};
} // namespace

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    bt = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                   config.get());
    bt->setForceUpdateAllAabbs(false);
    gravity = Physics::gravity;
    bt->setGravity(ToBt(gravity));
    filter = std::make_unique<PairFilter>();
    bt->getPairCache()->setOverlapFilterCallback(filter.get());
    layerBucket.fill(-1);
}

PhysicsWorld::Impl::~Impl() {
    for (Slot& s : slots)
        RemoveBulletObject(s);
    for (Rigidbody* b : bodies)
        b->_body = nullptr;
}

void PhysicsWorld::Impl::Register(Collider* c) {
    if (c->_slot >= 0) return;
    int i;
    if (!freeSlots.empty()) {
        i = freeSlots.back();
        freeSlots.pop_back();
        slots[size_t(i)] = Slot{};
    } else {
        i = int(slots.size());
        slots.emplace_back();
    }
    slotsByObject.emplace(c->gameObject(), i);
    Slot& s = slots[size_t(i)];
    s.collider = c;
    s.ref.SetObject(c);
    s.go = c->gameObject();
    s.tf = c->transform();
    c->_slot = i;
    ++liveCount;
    Sync(i);
    RebuildBulletObject(i);
}

void PhysicsWorld::Impl::Unregister(Collider* c) {
    int i = c->_slot;
    if (i < 0 || size_t(i) >= slots.size() || slots[size_t(i)].collider != c) return;
    std::vector<TriggerEvent> exits;
    EndContactsOf(i, exits);
    Slot& s = slots[size_t(i)];
    RemoveBulletObject(s);
    if (s.body) s.body->_body = nullptr;
    for (auto [it, end] = slotsByObject.equal_range(s.go); it != end; ++it)
        if (it->second == i) {
            slotsByObject.erase(it);
            break;
        }
    s = Slot{};
    c->_slot = -1;
    freeSlots.push_back(i);
    --liveCount;
    // The callbacks run last: they may register or unregister colliders.
    if (!world.quitting()) Deliver(exits, false);
}

// A component went away: callbacks in flight learn it from the epoch, and the listener
// lists of its object are rebuilt before their next use.
void PhysicsWorld::Impl::ComponentGone(Component* c) {
    ++componentEpoch;
    for (auto [it, end] = slotsByObject.equal_range(c->gameObject()); it != end; ++it)
        slots[size_t(it->second)].listenersFresh = false;
}

// Also notes the layers some trigger meets, for the trigger pass that follows a step's sync.
namespace {
// What Sync reads besides the slot: the object (layer, components), the collider, the pose.
void PrefetchOwners(const Slot& s) {
    if (!s.collider) return;
    Prefetch(s.go);
    Prefetch(s.collider);
    Prefetch(s.tf);
}
} // namespace

void PhysicsWorld::Impl::SyncAll() {
    triggerLayersMet = 0;
    const size_t n = slots.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + PREFETCH_AHEAD < n) PrefetchOwners(slots[i + PREFETCH_AHEAD]);
        Slot& s = slots[i];
        if (!s.collider) continue;
        Sync(int(i));
        if (s.trigger) triggerLayersMet |= Physics::CollisionMask(s.layer);
    }
}

namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
std::string Text(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A collider whose bounds are not finite is left out of every contact, said once.
void NotePlaceless(Slot& s) {
    bool placeless = !Finite(s.lo) || !Finite(s.hi);
    if (placeless && !s.placeless)
        Debug::LogError("Physics: the collider of '" + s.go->Path() + "' spans " + Text(s.lo) + " to " +
                        Text(s.hi) + ", not a finite place; it meets nothing while there");
    s.placeless = placeless;
}
} // namespace

// Reads the collider's pose when its transform or its shape values changed. True if moved.
bool PhysicsWorld::Impl::Sync(int i) {
    Slot& s = slots[size_t(i)];
    s.layer = std::clamp(s.go->layer, 0, 31);
    RefreshListeners(s); // components added since the last step
    if (s.trigger != s.collider->isTrigger) {
        s.trigger = s.collider->isTrigger;
        if (s.object) s.bodyDirty = true; // rebuilt with the new filter flags
    }
    uint32_t v = s.tf->version();
    std::array<float, 8> p = s.collider->LocalParams();
    if (v == s.version && !s.fresh && p == s.params) return false;
    s.version = v;
    s.params = p;
    s.fresh = false;
    s.shape = s.collider->ComputeWorldShape();
    Bounds b = ShapeBounds(s.shape, s.collider);
    s.lo = b.min();
    s.hi = b.max();
    NotePlaceless(s);
    ++s.poseSerial;
    return true;
}

namespace {
std::array<float, 8> BulletDims(const Slot& s) {
    const WorldShape& w = s.shape;
    switch (w.kind) {
    case WorldShape::Sphere:
        return {0, w.radius};
    case WorldShape::Capsule:
        return {1, w.radius, glm::length(w.segB - w.segA), float(w.axis)};
    case WorldShape::Box:
        return {2, w.halfExtents.x, w.halfExtents.y, w.halfExtents.z};
    case WorldShape::Mesh:
        return {3, w.halfExtents.x, w.halfExtents.y, w.halfExtents.z,
                float(static_cast<const MeshCollider*>(s.collider)->meshVersion())};
    }
    return {};
}

btCollisionShape* MakeShape(Slot& s) {
    const WorldShape& w = s.shape;
    switch (w.kind) {
    case WorldShape::Sphere:
        return new btSphereShape(std::max(w.radius, 1e-4f));
    case WorldShape::Capsule: {
        float r = std::max(w.radius, 1e-4f), len = glm::length(w.segB - w.segA);
        if (w.axis == 0) return new btCapsuleShapeX(r, len);
        if (w.axis == 2) return new btCapsuleShapeZ(r, len);
        return new btCapsuleShape(r, len);
    }
    case WorldShape::Box:
        return new btBoxShape(ToBt(glm::max(w.halfExtents, Vec3(1e-4f))));
    case WorldShape::Mesh: {
        const auto& tris = static_cast<const MeshCollider*>(s.collider)->triangles();
        if (tris.empty()) return nullptr;
        s.mesh = std::make_unique<btTriangleMesh>();
        for (size_t k = 0; k + 2 < tris.size(); k += 3)
            s.mesh->addTriangle(ToBt(tris[k] * w.halfExtents), ToBt(tris[k + 1] * w.halfExtents),
                                ToBt(tris[k + 2] * w.halfExtents));
        return new btBvhTriangleMeshShape(s.mesh.get(), true);
    }
    }
    return nullptr;
}

// The object whose Rigidbody carries this collider (itself when there is none): colliders
// of one body never push each other.
void* BodyOwner(GameObject* go) {
    Rigidbody* rb = go->GetComponentInParent<Rigidbody>();
    return rb ? static_cast<void*>(rb->gameObject()) : static_cast<void*>(go);
}

btTransform ShapeFrame(const WorldShape& w) {
    return btTransform(ToBt(w.rotation), ToBt(w.center));
}
} // namespace

// The collider a Rigidbody simulates: the first solid, enabled, non-mesh one on its object.
// Other colliders of the object follow it like kinematic shapes.
Collider* BodyShapeOf(GameObject* go) {
    for (auto& c : go->components())
        if (auto* col = dynamic_cast<Collider*>(c.get());
            col && !col->isTrigger && col->isActiveAndEnabled() && !dynamic_cast<MeshCollider*>(col))
            return col;
    return nullptr;
}

void PhysicsWorld::Impl::RemoveBulletObject(Slot& s) {
    if (!s.object) return;
    if (auto* rb = btRigidBody::upcast(s.object.get()))
        bt->removeRigidBody(rb);
    else
        bt->removeCollisionObject(s.object.get());
    s.object.reset();
    s.btShape.reset();
    s.mesh.reset();
}

// Reads the slot's body again and drops its Bullet object. A dynamic body is made again at
// once (Bullet moves it); a static or kinematic object only matters to Bullet for queries
// and for dynamic bodies, so it is made when one of those first asks (EnsureBullet):
// colliders that come and go (spells, sight volumes) then never reach Bullet's broadphase
// in a scene that does not need them.
void PhysicsWorld::Impl::RebuildBulletObject(int i) {
    Slot& s = slots[size_t(i)];
    if (s.dynamic) --dynamicCount;
    if (s.body) s.body->_body = nullptr;
    RemoveBulletObject(s);
    s.bodyDirty = false;
    s.bulletMade = false;
    s.body = nullptr;
    for (auto& c : s.go->components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get());
            rb && rb->isActiveAndEnabled() && !rb->IsDestroyRequested())
            s.body = rb;
    s.dynamic = s.body && !s.body->isKinematic && !s.trigger && s.shape.kind != WorldShape::Mesh &&
                s.collider == BodyShapeOf(s.go);
    s.btDims = BulletDims(s);
    if (s.dynamic) MakeBulletObject(i);
}

// The Bullet object at the slot's pose: shape, static / kinematic / dynamic, filter flags.
void PhysicsWorld::Impl::MakeBulletObject(int i) {
    Slot& s = slots[size_t(i)];
    s.bulletMade = true;
    s.btShape.reset(MakeShape(s));
    s.bulletSerial = s.poseSerial;
    if (!s.btShape) {
        s.dynamic = false;
        return;
    }
    int flags = (s.dynamic ? FLAG_DYNAMIC : 0) | (s.trigger ? FLAG_TRIGGER : 0);
    if (s.dynamic) {
        Rigidbody* rb = s.body;
        float mass = std::max(rb->mass, 1e-3f);
        btVector3 inertia(0, 0, 0);
        s.btShape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(mass, nullptr, s.btShape.get(), inertia);
        body->setWorldTransform(ShapeFrame(s.shape));
        body->setUserIndex(i);
        body->setUserPointer(BodyOwner(s.go));
        body->setUserIndex2(s.layer);
        body->setUserIndex3(flags);
        if (!rb->useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bt->addRigidBody(body.get());
        if (!rb->useGravity) body->setGravity(btVector3(0, 0, 0));
        body->setLinearVelocity(ToBt(rb->_velocity + rb->_pendingImpulse));
        body->applyCentralForce(ToBt(rb->_pendingForce));
        rb->_pendingImpulse = rb->_pendingForce = Vec3(0);
        rb->_body = body.get();
        s.object = std::move(body);
        ++dynamicCount;
    } else {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(s.btShape.get());
        obj->setWorldTransform(ShapeFrame(s.shape));
        obj->setCollisionFlags(s.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                      : btCollisionObject::CF_STATIC_OBJECT);
        obj->setActivationState(ISLAND_SLEEPING);
        obj->setUserIndex(i);
        obj->setUserPointer(BodyOwner(s.go));
        obj->setUserIndex2(s.layer);
        obj->setUserIndex3(flags);
        bt->addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
        s.object = std::move(obj);
    }
}

// Brings the Bullet object up to the slot's pose (and shape), making it first if need be;
// moves its broadphase box on demand.
void PhysicsWorld::Impl::EnsureBullet(int i, bool updateBroadphase) {
    Slot& s = slots[size_t(i)];
    if (s.bodyDirty || BulletDims(s) != s.btDims) RebuildBulletObject(i);
    if (!s.bulletMade) MakeBulletObject(i);
    if (!s.object) return;
    s.object->setUserIndex2(s.layer);
    if (s.bulletSerial == s.poseSerial) return;
    s.bulletSerial = s.poseSerial;
    s.object->setWorldTransform(ShapeFrame(s.shape));
    if (s.dynamic) {
        auto* rb = btRigidBody::upcast(s.object.get());
        rb->activate(true);
    }
    if (updateBroadphase) bt->updateSingleAabb(s.object.get());
}

void PhysicsWorld::Impl::FlushBullet() {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].collider) EnsureBullet(int(i), true);
}

void PhysicsWorld::Impl::AddBody(Rigidbody* b) {
    if (std::find(bodies.begin(), bodies.end(), b) == bodies.end()) bodies.push_back(b);
    for (auto [it, end] = slotsByObject.equal_range(b->gameObject()); it != end; ++it)
        slots[size_t(it->second)].bodyDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* b) {
    std::erase(bodies, b);
    for (auto [it, end] = slotsByObject.equal_range(b->gameObject()); it != end; ++it) {
        Slot& s = slots[size_t(it->second)];
        s.bodyDirty = true;
        if (s.body == b) s.body = nullptr;
    }
    b->_body = nullptr;
}

} // namespace engine
