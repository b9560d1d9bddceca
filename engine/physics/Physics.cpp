/*
 * Passes overlap and ray queries to the current world's PhysicsWorld, and finds nothing when there
 * is none. It also holds two tables common to all worlds, the layer matrix and the list of
 * component types left out of trigger calls; both are created on first use.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>
#include <typeindex>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Bit b of row a is set while layers a and b meet.
std::array<uint32_t, 32>& Matrix() {
    static std::array<uint32_t, 32> m = [] {
        std::array<uint32_t, 32> a;
        a.fill(Physics::ALL_LAYERS);
        return a;
    }();
    return m;
}
bool ValidLayer(int l) {
    return l >= 0 && l < Physics::LAYER_COUNT;
}
} // namespace

Vec3 Physics::gravity{0, -9.81f, 0};

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask) {
    std::vector<Collider*> out;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->OverlapSphere(center, radius, layerMask, out);
    return out;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                      uint32_t layerMask, bool hitTriggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Keeps the shifts below within the 32 bits of a row; an invalid layer changes nothing.
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    auto& m = Matrix();
    if (ignore) {
        // Both rows change together to stay symmetric: for layers 3 and 5, row 3 loses bit 5 and
        // row 5 loses bit 3.
        m[size_t(a)] &= ~(1u << b);
        m[size_t(b)] &= ~(1u << a);
    } else {
        m[size_t(a)] |= 1u << b;
        m[size_t(b)] |= 1u << a;
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // An invalid layer is reported as not ignored, although CollisionMask gives it an empty mask.
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return !((Matrix()[size_t(a)] >> b) & 1u);
}

uint32_t Physics::CollisionMask(int layer) {
    return ValidLayer(layer) ? Matrix()[size_t(layer)] : 0;
}

void Physics::ResetLayerCollisions() {
    Matrix().fill(ALL_LAYERS);
}

namespace {
std::vector<std::type_index>& Silent() {
    static std::vector<std::type_index> types;
    return types;
}
} // namespace

void Physics::SkipTriggerCallsFor(const std::type_info& type) {
    // The check keeps repeated registrations, such as one per new world, from growing the list.
    if (!SkipsTriggerCalls(type)) Silent().emplace_back(type);
}

bool Physics::SkipsTriggerCalls(const std::type_info& type) {
    auto& s = Silent();
    return std::find(s.begin(), s.end(), std::type_index(type)) != s.end();
}

} // namespace engine
