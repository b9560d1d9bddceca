/*
 * Decides whether two world shapes overlap using plain vector math. TestShapes picks the routine
 * for a pair: spheres go first through SphereOverlapsShape, then come capsule pairs, box pairs and
 * box with capsule. The distance helpers return squared lengths, which are compared with squared
 * radii to avoid square roots, and shapes that just touch count as overlapping. Pairs with a mesh
 * end as Unknown, so the caller has to settle them another way.
 */
#include "engine/physics/ShapeTests.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace engine {

Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment of almost no length would divide by nearly zero below, so it counts as the point
    // a.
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
    // Both segments are points, so r alone is the distance. The branches below handle one point
    // segment at a time, so no division by a near-zero a or e takes place.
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
            // Parallel segments make denom vanish; any s is then a valid start, and t is derived
            // from it.
            s = denom > EPS ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // Clamping t moves the point on the second segment, so s must be solved again for that
            // end. For (0,0,0)-(4,0,0) and (1,0,2)-(4,0,5), s first clamps to 0 and t is -0.5;
            // with t = 0, s becomes 0.25 and the squared distance 4, where the old s would give 5.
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
        // In the box's own frame the nearest box point is a per-axis clamp. A centre inside the
        // box clamps to itself, giving distance zero and an overlap for any radius.
        Vec3 local = glm::inverse(s.rotation) * (c - s.center);
        Vec3 q = glm::clamp(local, -s.halfExtents, s.halfExtents);
        Vec3 d = local - q;
        *result = glm::dot(d, d) <= r * r ? ShapeTest::Overlap : ShapeTest::Apart;
        return true;
    }
    case WorldShape::Mesh:
        // No answer for meshes: *result stays unwritten, so callers must check the return value
        // first.
        return false;
    }
    return false;
}

namespace {
// Squared distance of a point to the box centred on the origin with these half extents.
float BoxDistanceSq(const Vec3& p, const Vec3& e) {
    Vec3 d = p - glm::clamp(p, -e, e);
    return glm::dot(d, d);
}
} // namespace

// The distance from a point moving along the segment to a convex box is convex in the
// segment's parameter, so a ternary search finds its minimum; in the box's own frame the
// box is axis aligned.
float SegmentBoxDistanceSq(const Vec3& a, const Vec3& b, const WorldShape& box) {
    Quat inv = glm::inverse(box.rotation);
    Vec3 p = inv * (a - box.center), q = inv * (b - box.center);
    const Vec3& e = box.halfExtents;
    float lo = 0, hi = 1;
    // Each round keeps two thirds of the range, so 40 rounds shrink it to about 1e-7 of the
    // segment. On a tie the minimum lies between m1 and m2, so dropping the part above m2 loses
    // nothing.
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (BoxDistanceSq(p + (q - p) * m1, e) <= BoxDistanceSq(p + (q - p) * m2, e))
            hi = m2;
        else
            lo = m1;
    }
    float t = (lo + hi) / 2;
    // The search only approaches the ends of the segment, so both are also measured exactly.
    return std::min({BoxDistanceSq(p + (q - p) * t, e), BoxDistanceSq(p, e), BoxDistanceSq(q, e)});
}

// Separating axis test of two oriented boxes: their 3 + 3 face normals and the 9 cross
// products of their edges.
bool BoxesTouch(const WorldShape& a, const WorldShape& b) {
    const glm::mat3 ra = glm::mat3_cast(a.rotation), rb = glm::mat3_cast(b.rotation);
    const float EPS = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(ra[i], rb[j]);
            // Nearly parallel edges give a cross product close to zero, where rounding could fake
            // a separating axis. EPS widens the projected extents slightly, so such an axis leans
            // towards touching.
            absR[i][j] = std::fabs(r[i][j]) + EPS;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2])};
    const Vec3 &ea = a.halfExtents, &eb = b.halfExtents;
    // Along each face normal of a, the boxes are apart when the centre offset exceeds both
    // projected extents. Aligned boxes with half extents of 1 and centres 2.5 apart on x give 2.5
    // > about 2, so they do not touch.
    for (int i = 0; i < 3; ++i) {
        float rb2 = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb2) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra2 = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra2 + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is edge i of a crossed with edge j of b. It is perpendicular to both edges,
            // so only the other two extents of each box contribute.
            float ra2 = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb2 = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra2 + rb2) return false;
        }
    }
    return true;
}

ShapeTest TestShapes(const WorldShape& a, const WorldShape& b) {
    ShapeTest r = ShapeTest::Unknown;
    if (a.kind == WorldShape::Sphere && SphereOverlapsShape(a.center, a.radius, b, &r)) return r;
    // The overlap test is symmetric, so a sphere in b is handled by swapping the roles. A sphere
    // against a mesh falls through to Unknown.
    if (b.kind == WorldShape::Sphere && SphereOverlapsShape(b.center, b.radius, a, &r)) return r;
    if (a.kind == WorldShape::Capsule && b.kind == WorldShape::Capsule) {
        float rr = a.radius + b.radius;
        return SegmentSegmentDistanceSq(a.segA, a.segB, b.segA, b.segB) <= rr * rr ? ShapeTest::Overlap
                                                                                   : ShapeTest::Apart;
    }
    if (a.kind == WorldShape::Box && b.kind == WorldShape::Box)
        return BoxesTouch(a, b) ? ShapeTest::Overlap : ShapeTest::Apart;
    const WorldShape* box = a.kind == WorldShape::Box ? &a : b.kind == WorldShape::Box ? &b : nullptr;
    const WorldShape* cap = a.kind == WorldShape::Capsule ? &a : b.kind == WorldShape::Capsule ? &b : nullptr;
    if (box && cap) {
        float rr = cap->radius * cap->radius;
        return SegmentBoxDistanceSq(cap->segA, cap->segB, *box) <= rr ? ShapeTest::Overlap : ShapeTest::Apart;
    }
    return ShapeTest::Unknown;
}

} // namespace engine
