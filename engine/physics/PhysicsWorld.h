#pragma once
// PhysicsWorld: the collision world of one World. It exists while any collider or body is
// enabled (PhysicsWorld::Current() is null otherwise) and, at every physics step:
//   1. syncs the poses of colliders whose transform changed (Transform::version),
//   2. steps dynamic bodies (Bullet) and writes their poses back to their transforms,
//   3. finds trigger contacts (its own uniform grid per layer, filtered by the layer
//      matrix, exact shape tests) and calls enter (first step), stay (every later step) and
//      exit on every enabled component of both objects. Disabling, deactivating or destroying
//      a collider ends its contacts at once (exit on the components that are still alive and
//      active). Colliders of the same object never meet.
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WorldLocal.h"

namespace engine {

class Rigidbody;
struct RaycastHit;

class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The physics world of World::Current(), or null when nothing physical is enabled.
    static PhysicsWorld* Current();
    static PhysicsWorld* Of(World* world) { return WorldLocal<PhysicsWorld>::Find(world); }

    void FixedStep() override;
    void OnComponentDestroyed(Component* c) override;

    // Queries (used by Physics::); they see every pose as of now.
    void OverlapSphere(const Vec3& center, float radius, uint32_t layerMask, std::vector<Collider*>& out);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                 uint32_t layerMask, bool hitTriggers);

    // Engine side (colliders and bodies call these).
    void Register(Collider* c);
    void Unregister(Collider* c);
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);

    // Statistics for tests and benchmarks.
    int colliderCount() const;
    size_t triggerPairCount() const;

private:
    friend class WorldLocal<PhysicsWorld>;
    struct Impl;
    std::unique_ptr<Impl> _impl;
    World& _world;
    int _users = 0;
    int _busy = 0;
    bool _doomed = false;
};

} // namespace engine
