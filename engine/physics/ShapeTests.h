#pragma once
// Exact overlap tests between world shapes that do not need the collision library:
// spheres, capsules and boxes against each other.
#include "engine/physics/Collider.h"

namespace engine {

enum class ShapeTest { Overlap, Apart, Unknown };

// Unknown when the pair needs the general (library) test: meshes.
ShapeTest TestShapes(const WorldShape& a, const WorldShape& b);
float SegmentBoxDistanceSq(const Vec3& a, const Vec3& b, const WorldShape& box);
bool BoxesTouch(const WorldShape& a, const WorldShape& b);
bool SphereOverlapsShape(const Vec3& c, float r, const WorldShape& s, ShapeTest* result);
Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p);
float SegmentSegmentDistanceSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2);

} // namespace engine
