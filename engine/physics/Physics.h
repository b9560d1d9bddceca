#pragma once
// Physics: queries on the current world's colliders and the layer collision matrix.
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
};

class Physics {
public:
    static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    static constexpr int LAYER_COUNT = 32;

    // Every enabled collider of an active object within `radius` of `center` (triggers
    // included), on a layer of `layerMask`.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                uint32_t layerMask = ALL_LAYERS);
    // The nearest collider hit along the ray within maxDistance. Triggers are skipped
    // unless hitTriggers.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                        RaycastHit* hit = nullptr, uint32_t layerMask = ALL_LAYERS, bool hitTriggers = false);

    // Whether colliders of layers a and b meet (triggers and bodies); symmetric; every pair
    // meets by default. The matrix is shared by every world.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    // The layers that layer `layer` meets, as a bit mask.
    static uint32_t CollisionMask(int layer);
    static void ResetLayerCollisions();

    // Components of this exact type never answer trigger calls (engine components such as
    // agents and renderers): the physics world does not call them, which keeps the calls of
    // every physics step to the components that listen.
    static void SkipTriggerCallsFor(const std::type_info& type);
    static bool SkipsTriggerCalls(const std::type_info& type);

    // World gravity for dynamic bodies, in units per second squared.
    static Vec3 gravity;
};

} // namespace engine
