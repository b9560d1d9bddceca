// The physics step: bodies, then trigger contacts found on a uniform grid per layer.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeTests.h"

namespace engine {

namespace {
// Colliders wider than this go to the per-layer list of large ones instead of the grid, and
// so do those farther out than FAR_OUT: one stray collider kilometres off would otherwise
// stretch the grid's cells over everything else.
constexpr float LARGE_SIZE = 40.f;
constexpr float FAR_OUT = 1e5f;
constexpr float MIN_CELL = 8.f;
constexpr int MAX_CELLS_PER_SIDE = 256;

Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

bool IsLarge(const Slot& s) {
    return s.hi.x - s.lo.x > LARGE_SIZE || s.hi.z - s.lo.z > LARGE_SIZE || s.lo.x < -FAR_OUT ||
           s.lo.z < -FAR_OUT || s.hi.x > FAR_OUT || s.hi.z > FAR_OUT;
}

// The grid cell of a coordinate along one side, held to the grid (a trigger far out still
// reads the cells nearest it, whose candidates its bounds then reject).
int CellOf(float v, float lo, float cellSize, int cells) {
    float c = std::floor((v - lo) / cellSize);
    return c <= 0 ? 0 : c >= float(cells - 1) ? cells - 1 : int(c);
}

bool BoxesOverlap(const Slot& a, const Slot& b) {
    return a.lo.x <= b.hi.x && b.lo.x <= a.hi.x && a.lo.y <= b.hi.y && b.lo.y <= a.hi.y && a.lo.z <= b.hi.z &&
           b.lo.z <= a.hi.z;
}

struct AnyContact final : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) hit = true;
        return 0;
    }
};
} // namespace

void PhysicsWorld::Impl::Step() {
    RefreshBodies();
    if (dynamicCount > 0) StepBodies();
    SyncAll();
    TriggerPass();
}

// A Rigidbody whose settings changed since its object's slot was built gets rebuilt.
void PhysicsWorld::Impl::RefreshBodies() {
    for (Rigidbody* rb : bodies) {
        if (rb->_hasMoveTarget) {
            rb->_hasMoveTarget = false;
            rb->transform()->SetPosition(rb->_moveTarget);
        }
    }
    for (Slot& s : slots) {
        if (!s.collider || !s.body) continue;
        Rigidbody* rb = s.body;
        bool wantDynamic = !rb->isKinematic && !s.trigger && s.shape.kind != WorldShape::Mesh &&
                           s.collider == BodyShapeOf(s.go);
        if (wantDynamic != s.dynamic) s.bodyDirty = true;
        if (auto* body = s.dynamic ? btRigidBody::upcast(s.object.get()) : nullptr) {
            bool gravityOff = body->getFlags() & BT_DISABLE_WORLD_GRAVITY;
            if (gravityOff == rb->useGravity ||
                std::fabs(body->getInvMass() * std::max(rb->mass, 1e-3f) - 1) > 1e-4f)
                s.bodyDirty = true;
        }
    }
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].collider && slots[i].bodyDirty) {
            Sync(int(i));
            RebuildBulletObject(int(i));
        }
}

void PhysicsWorld::Impl::StepBodies() {
    if (Physics::gravity != gravity) {
        gravity = Physics::gravity;
        bt->setGravity(btVector3(gravity.x, gravity.y, gravity.z));
    }
    SyncAll();
    FlushBullet();
    bt->stepSimulation(Time::FIXED_DELTA, 0);
    for (Slot& s : slots) {
        if (!s.collider || !s.dynamic) continue;
        const btTransform& tr = s.object->getWorldTransform();
        Quat rot = ToQuat(tr.getRotation());
        Vec3 offset = rot * (s.collider->center * s.tf->lossyScale());
        s.tf->SetPositionAndRotation(ToVec(tr.getOrigin()) - offset, rot);
        Sync(int(&s - slots.data()));
        s.bulletSerial = s.poseSerial; // Bullet already holds this pose
    }
}

namespace {
HotSlot MakeHot(const Slot& s, int i) {
    HotSlot h{s.lo,          i, s.hi, s.trigger, 0, s.go, s.collider, s.ref, s.shape.center, s.shape.center,
              s.shape.radius};
    if (s.shape.kind == WorldShape::Sphere) h.round = 1;
    if (s.shape.kind == WorldShape::Capsule) {
        h.round = 1;
        h.segA = s.shape.segA;
        h.segB = s.shape.segB;
    }
    return h;
}
} // namespace

void PhysicsWorld::Impl::BuildGrid() {
    stamps.assign(slots.size(), 0);
    queryStamp = 0;
    layerBucket.fill(-1);
    for (auto& l : large)
        l.clear();
    // Rebuilt every step like the lists that index it; kept, it grew by every large collider
    // at every physics step for the life of the process.
    largeEntries.clear();
    // Only layers some trigger meets are candidates (noted by the step's SyncAll): sight
    // volumes, say, which nothing but bodies meet, stay out of the grid (each would fill a
    // dozen cells for nobody).
    const uint32_t queried = triggerLayersMet;
    auto candidate = [queried](const Slot& s) {
        return s.collider && !s.placeless && ((queried >> s.layer) & 1u);
    };
    Vec3 lo(1e30f), hi(-1e30f);
    int usedLayers = 0;
    for (const Slot& s : slots) {
        if (!candidate(s) || IsLarge(s)) continue;
        lo = glm::min(lo, s.lo);
        hi = glm::max(hi, s.hi);
        if (layerBucket[size_t(s.layer)] < 0) layerBucket[size_t(s.layer)] = usedLayers++;
    }
    if (usedLayers == 0) {
        gridW = gridD = 0;
    } else {
        float span = std::max(hi.x - lo.x, hi.z - lo.z);
        cellSize = std::max(MIN_CELL, span / float(MAX_CELLS_PER_SIDE));
        gridLo = lo;
        gridW = int((hi.x - lo.x) / cellSize) + 1;
        gridD = int((hi.z - lo.z) / cellSize) + 1;
    }
    size_t cells = size_t(gridW) * size_t(gridD);
    bucketStart.assign(cells * size_t(usedLayers) + 1, 0);
    auto forCells = [&](const Slot& s, auto&& fn) {
        int x0 = int((s.lo.x - gridLo.x) / cellSize), x1 = int((s.hi.x - gridLo.x) / cellSize);
        int z0 = int((s.lo.z - gridLo.z) / cellSize), z1 = int((s.hi.z - gridLo.z) / cellSize);
        size_t base = size_t(layerBucket[size_t(s.layer)]) * cells;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                fn(base + size_t(z) * size_t(gridW) + size_t(x));
    };
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        if (!candidate(s)) continue;
        if (IsLarge(s)) {
            large[size_t(s.layer)].push_back(int(largeEntries.size()));
            largeEntries.push_back(MakeHot(s, int(i)));
            continue;
        }
        forCells(s, [&](size_t b) { ++bucketStart[b + 1]; });
    }
    for (size_t b = 1; b < bucketStart.size(); ++b)
        bucketStart[b] += bucketStart[b - 1];
    entries.resize(size_t(bucketStart.back()));
    std::vector<int>& fill = scratch;
    fill.assign(bucketStart.begin(), bucketStart.end() - 1);
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        if (!candidate(s) || IsLarge(s)) continue;
        HotSlot h = MakeHot(s, int(i));
        forCells(s, [&](size_t b) { entries[size_t(fill[b]++)] = h; });
    }
}

// Whether two slots' shapes overlap: exact tests for spheres and capsules, Bullet otherwise.
bool PhysicsWorld::Impl::Touching(int a, int b) {
    Slot& sa = slots[size_t(a)];
    Slot& sb = slots[size_t(b)];
    if (!BoxesOverlap(sa, sb)) return false;
    ShapeTest r = TestShapes(sa.shape, sb.shape);
    if (r != ShapeTest::Unknown) return r == ShapeTest::Overlap;
    EnsureBullet(a, false);
    EnsureBullet(b, false);
    Slot& ta = slots[size_t(a)];
    Slot& tb = slots[size_t(b)];
    if (!ta.object || !tb.object) return false;
    AnyContact cb;
    bt->contactPairTest(ta.object.get(), tb.object.get(), cb);
    return cb.hit;
}

// Exact test of trigger t against a candidate; spheres against round shapes stay inline.
bool PhysicsWorld::Impl::TouchingEntry(int t, const HotSlot& h) {
    const WorldShape& ts = slots[size_t(t)].shape;
    if (ts.kind == WorldShape::Sphere && h.round) {
        Vec3 d = ts.center - ClosestPointOnSegment(h.segA, h.segB, ts.center);
        float r = ts.radius + h.radius;
        return glm::dot(d, d) <= r * r;
    }
    return Touching(t, h.slot);
}

// The candidates trigger t owns a contact with this step.
void PhysicsWorld::Impl::Gather(int t, std::vector<const HotSlot*>& out) {
    out.clear();
    const Slot& ts = slots[size_t(t)];
    uint32_t mask = Physics::CollisionMask(ts.layer);
    uint32_t stamp = ++queryStamp;
    const Vec3 tlo = ts.lo, thi = ts.hi;
    const GameObject* tgo = ts.go;
    auto consider = [&](const HotSlot& h) {
        if (h.lo.x > thi.x || h.hi.x < tlo.x || h.lo.z > thi.z || h.hi.z < tlo.z || h.lo.y > thi.y ||
            h.hi.y < tlo.y)
            return;
        int c = h.slot;
        if (stamps[size_t(c)] == stamp) return;
        stamps[size_t(c)] = stamp;
        if (c == t || h.go == tgo) return;
        if (h.trigger && c < t) return; // the lower trigger owns the pair
        if (TouchingEntry(t, h)) out.push_back(&h);
    };
    size_t cells = size_t(gridW) * size_t(gridD);
    if (ts.placeless) return;
    int x0 = CellOf(ts.lo.x, gridLo.x, cellSize, gridW), x1 = CellOf(ts.hi.x, gridLo.x, cellSize, gridW);
    int z0 = CellOf(ts.lo.z, gridLo.z, cellSize, gridD), z1 = CellOf(ts.hi.z, gridLo.z, cellSize, gridD);
    for (int layer = 0; layer < 32; ++layer) {
        if (!((mask >> layer) & 1u)) continue;
        for (int e : large[size_t(layer)])
            consider(largeEntries[size_t(e)]);
        int lb = layerBucket[size_t(layer)];
        if (lb < 0) continue;
        size_t base = size_t(lb) * cells;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                size_t b = base + size_t(z) * size_t(gridW) + size_t(x);
                for (int k = bucketStart[b]; k < bucketStart[b + 1]; ++k)
                    consider(entries[size_t(k)]);
            }
    }
}

void PhysicsWorld::Impl::TriggerPass() {
    BuildGrid();
    events.clear();
    oldMark.assign(slots.size(), 0);
    hitMark.assign(slots.size(), 0);
    hitEntry.resize(slots.size());
    uint32_t mark = 0;
    for (size_t ti = 0; ti < slots.size(); ++ti) {
        if (!slots[ti].collider || !slots[ti].trigger) continue;
        int t = int(ti);
        ++mark;
        for (int c : slots[ti].contacts)
            oldMark[size_t(c)] = mark;
        Gather(t, gathered);
        for (const HotSlot* h : gathered) {
            hitMark[size_t(h->slot)] = mark;
            hitEntry[size_t(h->slot)] = h;
        }
        Slot& ts = slots[ti];
        for (int c : ts.contacts) {
            if (hitMark[size_t(c)] == mark) {
                // Most touching pairs (sight volumes) have no stay listener on either side;
                // the step's sync refreshed both lists, so skipping them here loses no call.
                if (!((ts.listenCalls | slots[size_t(c)].listenCalls) & Component::TRIGGER_STAY)) continue;
                const HotSlot* h = hitEntry[size_t(c)];
                events.push_back({TriggerCall::Stay, t, c, ts.collider, h->collider, ts.ref, h->ref});
            } else {
                Slot& cs = slots[size_t(c)];
                std::erase(cs.ownedBy, t);
                events.push_back({TriggerCall::Exit, t, c, ts.collider, cs.collider, ts.ref, cs.ref});
            }
        }
        ts.contacts.clear();
        for (const HotSlot* h : gathered) {
            ts.contacts.push_back(h->slot);
            if (oldMark[size_t(h->slot)] == mark) continue;
            slots[size_t(h->slot)].ownedBy.push_back(t);
            events.push_back({TriggerCall::Enter, t, h->slot, ts.collider, h->collider, ts.ref, h->ref});
        }
    }
    // Pairs of a collider that stopped being a trigger end too.
    for (size_t ti = 0; ti < slots.size(); ++ti) {
        Slot& s = slots[ti];
        if (!s.collider || s.trigger || s.contacts.empty()) continue;
        for (int c : s.contacts) {
            std::erase(slots[size_t(c)].ownedBy, int(ti));
            events.push_back({TriggerCall::Exit, int(ti), c, s.collider, slots[size_t(c)].collider, s.ref,
                              slots[size_t(c)].ref});
        }
        s.contacts.clear();
    }
    std::vector<TriggerEvent> evs;
    evs.swap(events);
    enterEvents.clear();
    for (size_t k = 0; k < evs.size(); ++k)
        if (evs[k].call == TriggerCall::Enter) enterEvents.push_back(k);
    delivering = &evs;
    Deliver(evs, true);
    delivering = nullptr;
    if (events.empty()) events.swap(evs); // keep the capacity
}

bool PhysicsWorld::Impl::StillInContact(int a, int b) const {
    const auto& c = slots[size_t(a)].contacts;
    return std::find(c.begin(), c.end(), b) != c.end();
}

// Ends every contact of slot i (it is leaving the world), collecting the exits.
// Whether the pass being delivered still holds the enter of this pair (its exit must not
// come first: both are dropped).
bool PhysicsWorld::Impl::EnterPending(int a, int b) const {
    if (!delivering) return false;
    for (size_t k : enterEvents)
        if (k > deliverPos && (*delivering)[k].a == a && (*delivering)[k].b == b) return true;
    return false;
}

void PhysicsWorld::Impl::EndContactsOf(int i, std::vector<TriggerEvent>& out) {
    ++removals;
    Slot& s = slots[size_t(i)];
    for (int c : s.contacts) {
        std::erase(slots[size_t(c)].ownedBy, i);
        if (EnterPending(i, c)) continue;
        out.push_back(
            {TriggerCall::Exit, i, c, s.collider, slots[size_t(c)].collider, s.ref, slots[size_t(c)].ref});
    }
    for (int o : s.ownedBy) {
        auto& oc = slots[size_t(o)].contacts;
        oc.erase(std::remove(oc.begin(), oc.end(), i), oc.end());
        if (EnterPending(o, i)) continue;
        out.push_back(
            {TriggerCall::Exit, o, i, slots[size_t(o)].collider, s.collider, slots[size_t(o)].ref, s.ref});
    }
    s.contacts.clear();
    s.ownedBy.clear();
}

} // namespace engine
