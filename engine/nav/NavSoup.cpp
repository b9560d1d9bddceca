// Collecting a level's static collider geometry, and the hash of a bake's inputs.
#include "engine/nav/NavSoup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/nav/NavHash.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// Vertices are not shared: triangle i owns vertices 3i to 3i + 2 and the flag blocked[i]. With one
// triangle stored, verts holds 9 floats and the next base is 3. AddVolume relies on a collider's
// vertices being appended in one run.
void NavSoup::Add(const Vec3& a, const Vec3& b, const Vec3& c, bool obstacle) {
    int base = int(verts.size() / 3);
    for (const Vec3& p : {a, b, c})
        verts.insert(verts.end(), {p.x, p.y, p.z});
    tris.insert(tris.end(), {base, base + 1, base + 2});
    blocked.push_back(obstacle);
}

namespace {
void AddLocal(NavSoup& s, const std::vector<Vec3>& local, const Mat4& m, bool obstacle) {
    for (size_t i = 0; i + 2 < local.size(); i += 3)
        s.Add(Vec3(m * Vec4(local[i], 1)), Vec3(m * Vec4(local[i + 1], 1)), Vec3(m * Vec4(local[i + 2], 1)),
              obstacle);
}

// A capsule (or a sphere, with a == b) as a closed prism of eight sides, tall enough to
// block and wide enough to cover the round ends.
void AddRound(NavSoup& s, const Vec3& a, const Vec3& b, float r, bool obstacle) {
    Vec3 axis = b - a;
    float len = glm::length(axis);
    // A sphere has no axis, so it stands upright: radius 1 centred at height 5 becomes a prism
    // from 4 to 6.
    Vec3 dir = len > 1e-5f ? axis / len : VEC3_UP;
    Vec3 lo = a - dir * r, hi = b + dir * r;
    // The cross product with up shrinks to zero as the axis nears vertical and could not be
    // normalized, so steep axes take a fixed side.
    Vec3 side = std::fabs(dir.y) < 0.9f ? glm::normalize(glm::cross(dir, VEC3_UP)) : VEC3_RIGHT;
    Vec3 other = glm::cross(dir, side);
    constexpr int N = 8;
    Vec3 ring[N];
    for (int i = 0; i < N; ++i) {
        float t = float(i) * 2.f * std::numbers::pi_v<float> / N;
        ring[i] = (side * std::cos(t) + other * std::sin(t)) * r;
    }
    for (int i = 0; i < N; ++i) {
        Vec3 p = ring[i], q = ring[(i + 1) % N];
        s.Add(lo + p, hi + q, hi + p, obstacle);
        s.Add(lo + p, lo + q, hi + q, obstacle);
        s.Add(hi, hi + p, hi + q, obstacle); // caps, wound to face outwards along the axis
        s.Add(lo, lo + q, lo + p, obstacle);
    }
}

bool IsStaticGeometry(Collider* c) {
    if (c->isTrigger) return false;
    GameObject* go = c->gameObject();
    // Parents are searched as well, so a collider on a child of an agent or body is left out too.
    if (go->GetComponentInParent<NavMeshAgent>()) return false; // actors are not ground
    if (go->GetComponentInParent<Rigidbody>()) return false;    // bodies move
    return true;
}

// Convex hull (monotone chain) on XZ of the vertices added since `first`.
void AddVolume(NavSoup& s, size_t first, bool obstacle) {
    std::vector<Vec2> pts;
    float ymin = 1e30f, ymax = -1e30f;
    for (size_t i = first; i + 2 < s.verts.size(); i += 3) {
        pts.emplace_back(s.verts[i], s.verts[i + 2]);
        ymin = std::min(ymin, s.verts[i + 1]);
        ymax = std::max(ymax, s.verts[i + 1]);
    }
    if (pts.size() < 3) return;
    // The chain needs its points ordered by x, then by z (held in y here).
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> h(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // Zero is popped too, which removes repeated points and those along an edge: for (0,0),
        // (1,0), (2,0) the cross product is 0 and the middle one goes.
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The way back builds the other side; t keeps it from popping points of the finished first
    // side.
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    // The walk ends on its starting point, so the last entry is a repeat: a square gives 5 entries
    // and keeps 4.
    h.resize(k > 0 ? k - 1 : 0);
    // An upright flat shape has a line as its footprint and gets no volume.
    if (h.size() < 3) return;
    NavVolume v{{}, ymin, ymax, obstacle};
    for (Vec2 p : h)
        v.hull.insert(v.hull.end(), {p.x, 0, p.y});
    s.volumes.push_back(std::move(v));
}

} // namespace

void CollectNavGeometry(GameObject* root, NavSoup& soup) {
    // Inactive colliders are included, which BakeAhead needs because its copy sits under an
    // inactive holder.
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
        if (!IsStaticGeometry(c)) continue;
        bool obstacle = c->gameObject()->GetComponentInParent<NavMeshObstacle>() != nullptr;
        size_t first = soup.verts.size();
        // A mesh may be the level's own floor or a hollow shape; its hull would mark the ground
        // inside it as solid.
        bool solid = dynamic_cast<MeshCollider*>(c) == nullptr;
        const Mat4& m = c->transform()->localToWorldMatrix();
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            std::vector<Vec3> local = BoxTriangles(box->size);
            for (Vec3& p : local)
                p += box->center;
            AddLocal(soup, local, m, obstacle);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
            AddLocal(soup, mesh->triangles(), m, obstacle);
        } else {
            // The shape is already in world space, so the matrix isn't applied again.
            WorldShape w = c->ComputeWorldShape();
            if (w.kind == WorldShape::Sphere) AddRound(soup, w.center, w.center, w.radius, obstacle);
            if (w.kind == WorldShape::Capsule) AddRound(soup, w.segA, w.segB, w.radius, obstacle);
        }
        if (solid) AddVolume(soup, first, obstacle);
    }
    // Clipping waits for the last collider, since the bounds depend on all the ground collected.
    ClipNavSoup(soup, GroundBounds(soup));
}

// The order of values is part of the hash, so reordering them, or the colliders, makes shipped
// meshes stale. A new build setting must be added here, or a change to it would go unnoticed.
uint64_t HashNavInputs(const NavSoup& soup, const NavMeshBuildSettings& s) {
    NavHasher h;
    h.Word(NAV_BAKE_CODE_VERSION);
    for (float f : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight,
                    s.minRegionArea})
        h.Float(f);
    h.Floats(soup.verts);
    // Counts go in ahead of the values, so a value moving from one list to the next changes the
    // hash.
    h.Size(soup.tris.size());
    for (int t : soup.tris)
        h.Word(uint32_t(t));
    h.Size(soup.blocked.size());
    for (unsigned char b : soup.blocked)
        h.Word(b);
    h.Size(soup.volumes.size());
    for (const NavVolume& v : soup.volumes) {
        h.Floats(v.hull);
        h.Float(v.ymin);
        h.Float(v.ymax);
        h.Word(v.obstacle);
    }
    return h.value();
}

} // namespace engine
