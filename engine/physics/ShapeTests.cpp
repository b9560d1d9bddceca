#include "engine/physics/ShapeTests.h"

#include <algorithm>

namespace engine {

Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 < 1e-12f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
    return a + ab * t;
}

// Closest points of two segments (the classic clamped parametric solution).
float SegmentSegmentDistanceSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    const float EPS = 1e-12f;
    if (a <= EPS && e <= EPS) return glm::dot(r, r);
    if (a <= EPS) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= EPS) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2);
            float denom = a * e - b * b;
            s = denom > EPS ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    Vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(diff, diff);
}

bool SphereOverlapsShape(const Vec3& c, float r, const WorldShape& s, ShapeTest* result) {
    switch (s.kind) {
    case WorldShape::Sphere: {
        Vec3 d = c - s.center;
        float rr = r + s.radius;
        *result = glm::dot(d, d) <= rr * rr ? ShapeTest::Overlap : ShapeTest::Apart;
        return true;
    }
    case WorldShape::Capsule: {
        Vec3 d = c - ClosestPointOnSegment(s.segA, s.segB, c);
        float rr = r + s.radius;
        *result = glm::dot(d, d) <= rr * rr ? ShapeTest::Overlap : ShapeTest::Apart;
        return true;
    }
    case WorldShape::Box: {
        Vec3 local = glm::inverse(s.rotation) * (c - s.center);
        Vec3 q = glm::clamp(local, -s.halfExtents, s.halfExtents);
        Vec3 d = local - q;
        *result = glm::dot(d, d) <= r * r ? ShapeTest::Overlap : ShapeTest::Apart;
        return true;
    }
    case WorldShape::Mesh:
        return false;
    }
    return false;
}

ShapeTest TestShapes(const WorldShape& a, const WorldShape& b) {
    ShapeTest r = ShapeTest::Unknown;
    if (a.kind == WorldShape::Sphere && SphereOverlapsShape(a.center, a.radius, b, &r)) return r;
    if (b.kind == WorldShape::Sphere && SphereOverlapsShape(b.center, b.radius, a, &r)) return r;
    if (a.kind == WorldShape::Capsule && b.kind == WorldShape::Capsule) {
        float rr = a.radius + b.radius;
        return SegmentSegmentDistanceSq(a.segA, a.segB, b.segA, b.segB) <= rr * rr ? ShapeTest::Overlap
                                                                                   : ShapeTest::Apart;
    }
    return ShapeTest::Unknown;
}

} // namespace engine
