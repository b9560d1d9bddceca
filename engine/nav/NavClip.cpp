// Cutting a bake's input down to the part of the level that can matter: the walkable ground
// and a margin around it. An obstacle reaching far beyond the ground (a prop scaled by
// mistake, a wall pushed kilometres away) would otherwise grow the voxel grid with it.
#include <algorithm>
#include <cmath>

#include "engine/nav/NavSoup.h"

namespace engine {

namespace {
// Needed before any cutting: an infinite coordinate would make the crossing computed in ClipSide a
// NaN, which then spreads into the new vertices.
bool Finite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The faces belong to the box. A NaN coordinate fails its comparison and so counts as outside,
// which sends the soup down the clipping path, where it is dropped.
bool Inside(const Vec3& p, const NavBounds& b) {
    return p.x >= b.lo.x && p.x <= b.hi.x && p.y >= b.lo.y && p.y <= b.hi.y && p.z >= b.lo.z && p.z <= b.hi.z;
}

Vec3 Vertex(const NavSoup& s, int index) {
    const float* v = &s.verts[size_t(index) * 3];
    return {v[0], v[1], v[2]};
}

// One side of the box: keeps the part of a convex polygon on the inner side of
// coordinate `axis` = `bound` (below it when `upper`).
std::vector<Vec3> ClipSide(const std::vector<Vec3>& poly, int axis, float bound, bool upper) {
    // A point exactly on the side is inside, so geometry touching the box is kept without a new
    // vertex being made for it.
    auto inside = [&](const Vec3& p) { return upper ? p[axis] <= bound : p[axis] >= bound; };
    std::vector<Vec3> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec3& a = poly[i];
        const Vec3& b = poly[(i + 1) % poly.size()];
        if (inside(a)) out.push_back(a);
        if (inside(a) != inside(b)) {
            // The two ends lie on different sides, so their coordinates differ and the divisor is
            // not zero. With a at 2, b at 6 and the bound at 5, t is 0.75.
            float t = (bound - a[axis]) / (b[axis] - a[axis]);
            Vec3 p = a + (b - a) * t;
            p[axis] = bound; // exactly on the side, whatever the rounding
            out.push_back(p);
        }
    }
    return out;
}

// Each cut works on the result of the one before. Without `withHeight` the y axis is left alone,
// for hulls whose height is held separately as ymin and ymax.
std::vector<Vec3> ClipToBox(std::vector<Vec3> poly, const NavBounds& b, bool withHeight) {
    for (int axis : {0, 1, 2}) {
        if (axis == 1 && !withHeight) continue;
        poly = ClipSide(poly, axis, b.lo[axis], false);
        poly = ClipSide(poly, axis, b.hi[axis], true);
        if (poly.size() < 3) return {};
    }
    return poly;
}

bool TriangleInside(const NavSoup& s, size_t t, const NavBounds& b) {
    for (size_t k = 0; k < 3; ++k)
        if (!Inside(Vertex(s, s.tris[t * 3 + k]), b)) return false;
    return true;
}

// The hull is a flat list of x, y, z triples whose y is ignored here. The negated tests make a NaN
// count as outside.
bool VolumeInside(const NavVolume& v, const NavBounds& b) {
    if (!(v.ymin >= b.lo.y && v.ymax <= b.hi.y)) return false;
    for (size_t i = 0; i + 2 < v.hull.size(); i += 3)
        if (!(v.hull[i] >= b.lo.x && v.hull[i] <= b.hi.x && v.hull[i + 2] >= b.lo.z &&
              v.hull[i + 2] <= b.hi.z))
            return false;
    return true;
}

// `blocked` has one entry per triangle, so its size serves as the triangle count.
bool AllInside(const NavSoup& s, const NavBounds& b) {
    for (size_t t = 0; t < s.blocked.size(); ++t)
        if (!TriangleInside(s, t, b)) return false;
    return std::all_of(s.volumes.begin(), s.volumes.end(),
                       [&](const NavVolume& v) { return VolumeInside(v, b); });
}

void AddClippedTriangle(NavSoup& out, const NavSoup& s, size_t t, const NavBounds& b) {
    Vec3 p[3];
    for (size_t k = 0; k < 3; ++k)
        p[k] = Vertex(s, s.tris[t * 3 + k]);
    if (!Finite(p[0]) || !Finite(p[1]) || !Finite(p[2])) return; // as far away as a prop gets
    bool obstacle = s.blocked[t] != 0;
    if (Inside(p[0], b) && Inside(p[1], b) && Inside(p[2], b)) {
        out.Add(p[0], p[1], p[2], obstacle);
        return;
    }
    std::vector<Vec3> poly = ClipToBox({p[0], p[1], p[2]}, b, true);
    // A convex polygon splits into a fan around its first corner, keeping the winding: four
    // corners give (0, 1, 2) and (0, 2, 3). An empty polygon adds nothing.
    for (size_t i = 1; i + 1 < poly.size(); ++i)
        out.Add(poly[0], poly[i], poly[i + 1], obstacle);
}

void AddClippedVolume(NavSoup& out, const NavVolume& v, const NavBounds& b) {
    // Height is cut by intersecting two ranges: a volume from -50 to 50 in a box from -2 to 10
    // becomes -2 to 10.
    NavVolume c{{}, std::max(v.ymin, b.lo.y), std::min(v.ymax, b.hi.y), v.obstacle};
    // Drops a volume wholly above or below the box, and one with a NaN height, since std::max and
    // std::min return their first argument then.
    if (!(c.ymin <= c.ymax)) return;
    std::vector<Vec3> hull;
    for (size_t i = 0; i + 2 < v.hull.size(); i += 3)
        hull.emplace_back(v.hull[i], 0.f, v.hull[i + 2]);
    if (!std::all_of(hull.begin(), hull.end(), Finite)) return;
    for (const Vec3& p : ClipToBox(std::move(hull), b, false))
        c.hull.insert(c.hull.end(), {p.x, 0.f, p.z});
    // Nine floats are three corners, the fewest that enclose an area.
    if (c.hull.size() >= 9) out.volumes.push_back(std::move(c));
}
} // namespace

// Only finite, unblocked triangles count; obstacles and volumes never widen the box.
NavBounds GroundBounds(const NavSoup& soup) {
    NavBounds g;
    for (size_t t = 0; t < soup.blocked.size(); ++t) {
        if (soup.blocked[t]) continue;
        Vec3 p[3] = {Vertex(soup, soup.tris[t * 3]), Vertex(soup, soup.tris[t * 3 + 1]),
                     Vertex(soup, soup.tris[t * 3 + 2])};
        if (!Finite(p[0]) || !Finite(p[1]) || !Finite(p[2])) continue;
        for (const Vec3& q : p) {
            g.lo = glm::min(g.lo, q);
            g.hi = glm::max(g.hi, q);
        }
    }
    // Returned before the margins are added, so the box still reads as empty and ClipNavSoup
    // leaves the soup uncut.
    if (g.empty()) return g;
    Vec3 margin(NAV_GROUND_MARGIN, NAV_HEIGHT_MARGIN, NAV_GROUND_MARGIN);
    g.lo -= margin;
    g.hi += margin;
    return g;
}

void ClipNavSoup(NavSoup& soup, const NavBounds& box) {
    if (box.empty() || AllInside(soup, box)) return;
    // Built apart from the input because one triangle can become none or several: six cuts add at
    // most one corner each, so up to nine corners, or seven triangles.
    NavSoup out;
    for (size_t t = 0; t < soup.blocked.size(); ++t)
        AddClippedTriangle(out, soup, t, box);
    for (const NavVolume& v : soup.volumes)
        AddClippedVolume(out, v, box);
    soup = std::move(out);
}

} // namespace engine
