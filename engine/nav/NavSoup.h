#pragma once
// The input of a bake: the static collider geometry under a level root as world-space
// triangles, plus the footprints of its solid colliders. Reading it is cheap next to the
// Recast work, so a level reads it even when a shipped mesh replaces the bake: the shipped
// file is only trusted when its inputs hash to the same value.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
struct NavMeshBuildSettings;

// A solid collider's footprint: spans inside it are not floor (its inside is never a pocket
// of walkable ground, and an obstacle blocks the ground it stands on).
struct NavVolume {
    std::vector<float> hull; // x, y, z per point, convex, on the XZ plane
    float ymin, ymax;
    bool obstacle;
};

struct NavSoup {
    std::vector<NavVolume> volumes;
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> blocked; // per triangle: from an obstacle
    void Add(const Vec3& a, const Vec3& b, const Vec3& c, bool obstacle);
};

// The part of a level a bake covers: the extent of its walkable ground (the static colliders
// that are not obstacles) grown by a margin. An obstacle beyond it cannot touch a floor an
// agent stands on. Empty when nothing is ground.
struct NavBounds {
    Vec3 lo{1e30f}, hi{-1e30f};
    bool empty() const { return !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z); }
};
constexpr float NAV_GROUND_MARGIN = 2.f;  // metres beside the ground
constexpr float NAV_HEIGHT_MARGIN = 50.f; // metres above and below it

NavBounds GroundBounds(const NavSoup& soup);
// Cuts the soup to the box: triangles and footprints outside it are dropped, those across
// its sides cut at them, those with a coordinate that is not finite dropped. A soup inside
// the box (every shipped level) is left exactly as it is. An empty box changes nothing.
void ClipNavSoup(NavSoup& soup, const NavBounds& box);

// Fills the soup with the static colliders under root (triggers, agents and bodies are not
// ground), clipped to the bounds of the level's ground.
void CollectNavGeometry(GameObject* root, NavSoup& soup);

// Raise when the bake's output changes for the same inputs (Recast parameters, the region
// partitioning, polygon flags...): meshes shipped by an older build are then baked again.
constexpr uint32_t NAV_BAKE_CODE_VERSION = 1;

// A 64-bit hash of everything a bake reads: the soup, every setting and the bake code's
// version. Signed zeros hash alike (a level placed under an identity parent may turn -0
// into +0 without changing the geometry).
uint64_t HashNavInputs(const NavSoup& soup, const NavMeshBuildSettings& settings);

} // namespace engine
