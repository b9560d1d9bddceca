#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

PhysicsWorld::PhysicsWorld(World& world) : _impl(std::make_unique<Impl>(world)), _world(world) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
    return Of(World::Current());
}

int PhysicsWorld::colliderCount() const {
    return _impl->liveCount;
}

size_t PhysicsWorld::triggerPairCount() const {
    size_t n = 0;
    for (const Slot& s : _impl->slots)
        n += s.contacts.size();
    return n;
}

void PhysicsWorld::Register(Collider* c) {
    _impl->Register(c);
}

void PhysicsWorld::Unregister(Collider* c) {
    ++_busy;
    _impl->Unregister(c);
    --_busy;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    _impl->AddBody(b);
}
void PhysicsWorld::RemoveBody(Rigidbody* b) {
    _impl->RemoveBody(b);
}

void PhysicsWorld::OnComponentDestroyed(Component* c) {
    _impl->ComponentGone(c);
    // A collider still registered here missed its disable step: drop it now, with the use
    // its enable step counted. The world is walking its subsystems, so the last use only
    // marks this one for deletion at the end of its next step.
    if (auto* col = dynamic_cast<Collider*>(c); col && col->_slot >= 0) {
        ++_busy;
        _impl->Unregister(col);
        WorldLocal<PhysicsWorld>::Release(_world);
        --_busy;
    }
}

void PhysicsWorld::FixedStep() {
    ++_busy;
    _impl->Step();
    --_busy;
    WorldLocal<PhysicsWorld>::Collect(_world, this);
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                 std::vector<Collider*>& out) {
    _impl->OverlapSphere(center, radius, layerMask, out);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           uint32_t layerMask, bool hitTriggers) {
    return _impl->Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers);
}

} // namespace engine
