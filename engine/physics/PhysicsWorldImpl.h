#pragma once
// Inside the physics world (not for game code): collider slots, the Bullet world, the
// trigger grid and the contact lists.
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Bounds ShapeBounds(const WorldShape& s, const Collider* c);
Collider* BodyShapeOf(GameObject* go);

// One registered collider. Contacts between a trigger and another collider are owned by
// one side: the trigger, or the lower slot when both are triggers.
struct Slot {
    // What every pass of the step reads, together at the front: a pass over thousands of
    // slots then touches two lines of each instead of one in every part of the record.
    Collider* collider = nullptr; // null: free slot
    GameObject* go = nullptr;
    Transform* tf = nullptr;
    Rigidbody* body = nullptr; // enabled Rigidbody on the same object
    uint32_t version = 0;      // transform version last read
    int layer = 0;
    bool trigger = false;
    bool fresh = true; // pose must be read whatever the version says
    bool bodyDirty = true;
    bool dynamic = false;
    bool listenersFresh = false;
    uint8_t listenCalls = 0; // the Component::TRIGGER_* steps any of them overrides
    size_t componentCount = size_t(-1);
    std::array<float, 8> params{};
    Vec3 lo{0}, hi{0};
    bool placeless = false; // bounds not finite (a scale or a position past the float range): meets nothing

    WorldShape shape;
    RefBase ref;

    // The Bullet side, synced lazily (only queries and bodies need it).
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;
    std::array<float, 8> btDims{};
    uint32_t poseSerial = 1, bulletSerial = 0;
    bool bulletMade = false; // made (or found shapeless) since the last rebuild

    std::vector<int> contacts; // slots this one owns a contact with, sorted
    std::vector<int> ownedBy;  // slots that own a contact with this one

    // The components of the object that may answer trigger calls (engine physics
    // components never do), refreshed when the object's component list changes
    // (listenersFresh, componentCount and listenCalls above).
    std::vector<Component*> listeners;
};
// What the trigger pass reads for every grid candidate, packed (copied from the slots once
// per step) so a query walks its cells without touching the slots. Spheres and capsules
// carry their shape for the exact test.
struct HotSlot {
    Vec3 lo;
    int slot;
    Vec3 hi;
    bool trigger;
    uint8_t round; // 1: sphere or capsule, segA..segB with radius
    const GameObject* go;
    Collider* collider;
    RefBase ref;
    Vec3 segA, segB;
    float radius;
};

enum class TriggerCall : uint8_t { Enter, Stay, Exit };

struct TriggerEvent {
    TriggerCall call;
    int a, b;
    Collider *ca, *cb; // valid while nothing left the world since the pass
    RefBase ra, rb;
};

struct PhysicsWorld::Impl {
    explicit Impl(World& w);
    ~Impl();

    World& world;
    std::vector<Slot> slots;
    std::unordered_multimap<const GameObject*, int> slotsByObject; // to find an object's slots
    std::vector<int> freeSlots;
    int liveCount = 0;
    std::vector<Rigidbody*> bodies;
    int dynamicCount = 0;
    Vec3 gravity{0}; // as last given to Bullet

    // Bullet
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> bt;
    std::unique_ptr<btOverlapFilterCallback> filter;

    // Trigger grid: entries bucketed by (used layer, cell) on the XZ plane.
    float cellSize = 4.f;
    Vec3 gridLo{0};
    int gridW = 0, gridD = 0;
    std::array<int, 32> layerBucket{}; // index of a layer among the used ones, -1 if unused
    std::vector<int> bucketStart;      // size buckets + 1
    std::vector<HotSlot> entries;
    std::vector<HotSlot> largeEntries;
    std::vector<uint32_t> oldMark, hitMark;
    std::vector<const HotSlot*> hitEntry;
    std::vector<uint32_t> stamps;           // per slot: the query that last saw it
    std::array<std::vector<int>, 32> large; // big colliders per layer (index into largeEntries)
    uint32_t queryStamp = 0;
    uint32_t triggerLayersMet = 0; // layers some trigger meets, as of the last SyncAll
    uint32_t removals = 0;
    uint32_t componentEpoch = 1; // bumped whenever a component of the world is destroyed
                                 // contact ends outside the trigger pass
    std::vector<int> scratch;
    std::vector<const HotSlot*> gathered;
    std::vector<TriggerEvent> events;
    // While a pass is delivered: its events, the one being delivered, where its enters are.
    const std::vector<TriggerEvent>* delivering = nullptr;
    size_t deliverPos = 0;
    std::vector<size_t> enterEvents;

    void Register(Collider* c);
    void Unregister(Collider* c);
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void Step();

    void SyncAll();
    bool Sync(int i);
    void EnsureBullet(int i, bool updateBroadphase);
    void FlushBullet();
    void RebuildBulletObject(int i);
    void MakeBulletObject(int i);
    void RemoveBulletObject(Slot& s);
    void RefreshBodies();
    void StepBodies();

    void BuildGrid();
    void TriggerPass();
    void Gather(int t, std::vector<const HotSlot*>& out);
    bool TouchingEntry(int t, const HotSlot& h);
    bool Touching(int a, int b);
    void EndContactsOf(int i, std::vector<TriggerEvent>& out);
    bool EnterPending(int a, int b) const;
    void Deliver(const std::vector<TriggerEvent>& evs, bool checkCurrent);
    void CallAll(int slot, TriggerCall call, Collider& other);
    void RefreshListeners(Slot& s);
    void ComponentGone(Component* c);
    void CallSide(Collider* self, TriggerCall call, Collider& other);
    bool StillInContact(int a, int b) const;

    void OverlapSphere(const Vec3& c, float r, uint32_t mask, std::vector<Collider*>& out);
    bool Raycast(const Vec3& o, const Vec3& d, float maxDist, RaycastHit* hit, uint32_t mask, bool triggers);
};

} // namespace engine
