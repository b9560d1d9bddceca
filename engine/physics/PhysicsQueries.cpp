// Queries: overlap spheres (exact shapes, Bullet for boxes and meshes) and ray casts (Bullet).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/ShapeTests.h"

namespace engine {

namespace {
Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Bullet can report contact points for shapes that are still apart, with a positive distance, so
// only touching or penetrating points count as a hit.
struct AnyContact final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};
} // namespace

// Appends to `out` without clearing it, triggers included; a collider appears at most once because
// each slot is visited once.
void PhysicsWorld::Impl::OverlapSphere(const Vec3& c, float r, uint32_t mask, std::vector<Collider*>& out) {
    SyncAll();
    Vec3 lo = c - Vec3(r), hi = c + Vec3(r);
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        // Placeless slots must go first: with NaN bounds every comparison below is false, so the
        // box test would let them through.
        if (!s.collider || s.placeless || !((mask >> s.layer) & 1u)) continue;
        if (s.lo.x > hi.x || s.hi.x < lo.x || s.lo.y > hi.y || s.hi.y < lo.y || s.lo.z > hi.z ||
            s.hi.z < lo.z)
            continue;
        ShapeTest res;
        // True means the exact test settled the pair and `res` holds the verdict; otherwise Bullet
        // decides below.
        if (SphereOverlapsShape(c, r, s.shape, &res)) {
            if (res == ShapeTest::Overlap) out.push_back(s.collider);
            continue;
        }
        EnsureBullet(int(i), false);
        // A mesh collider without triangles gets no Bullet object.
        if (!slots[i].object) continue;
        btSphereShape sphere(std::max(r, 1e-4f));
        btCollisionObject probe;
        probe.setCollisionShape(&sphere);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        AnyContact cb;
        bt->contactPairTest(&probe, slots[i].object.get(), cb);
        if (cb.hit) out.push_back(slots[i].collider);
    }
}

namespace {
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool triggers;
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    // Replaces Bullet's own group filter. User index 3 holds the slot's flags (2 marks a trigger)
    // and user index 2 its layer: layer 5 passes when the mask contains 32.
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (!triggers && (o->getUserIndex3() & 2)) return false;
        return (mask >> o->getUserIndex2()) & 1u;
    }
};
} // namespace

// `d` need not be unit length: (0, 0, 2) with maxDist 10 ends 10 units along z. On a miss `hit` is
// left untouched.
bool PhysicsWorld::Impl::Raycast(const Vec3& o, const Vec3& d, float maxDist, RaycastHit* hit, uint32_t mask,
                                 bool triggers) {
    float len = glm::length(d);
    if (len < 1e-8f || maxDist <= 0) return false;
    Vec3 dir = d / len;
    SyncAll();
    // The ray finds objects through Bullet's broadphase, so those made lazily must exist and have
    // current boxes first.
    FlushBullet();
    // The cap keeps the end point finite when maxDist is infinite.
    Vec3 end = o + dir * std::min(maxDist, 1e6f);
    btVector3 from(o.x, o.y, o.z), to(end.x, end.y, end.z);
    RayCallback cb(from, to, mask, triggers);
    bt->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        // MakeBulletObject stored the slot number as the user index.
        int i = cb.m_collisionObject->getUserIndex();
        hit->point = ToVec(cb.m_hitPointWorld);
        hit->normal = ToVec(cb.m_hitNormalWorld);
        hit->distance = glm::length(hit->point - o);
        hit->collider = slots[size_t(i)].collider;
    }
    return true;
}

} // namespace engine
