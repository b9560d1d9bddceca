// The bake: static colliders under a level root become triangles, Recast voxelises them
// and builds polygons, Detour turns those into a single-tile navigation mesh.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
constexpr int VERTS_PER_POLY = 6;
constexpr unsigned short WALK_FLAG = 1;

// A solid collider's footprint: spans inside it are not floor (its inside is never a pocket
// of walkable ground, and an obstacle blocks the ground it stands on).
struct Volume {
    std::vector<float> hull; // x, y, z per point, convex, on the XZ plane
    float ymin, ymax;
    bool obstacle;
};

struct Soup {
    std::vector<Volume> volumes;
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> blocked; // per triangle: from an obstacle
    void Add(const Vec3& a, const Vec3& b, const Vec3& c, bool obstacle) {
        int base = int(verts.size() / 3);
        for (const Vec3& p : {a, b, c})
            verts.insert(verts.end(), {p.x, p.y, p.z});
        tris.insert(tris.end(), {base, base + 1, base + 2});
        blocked.push_back(obstacle);
    }
};

void AddLocal(Soup& s, const std::vector<Vec3>& local, const Mat4& m, bool obstacle) {
    for (size_t i = 0; i + 2 < local.size(); i += 3)
        s.Add(Vec3(m * Vec4(local[i], 1)), Vec3(m * Vec4(local[i + 1], 1)), Vec3(m * Vec4(local[i + 2], 1)),
              obstacle);
}

// A capsule (or a sphere, with a == b) as a closed prism of eight sides, tall enough to
// block and wide enough to cover the round ends.
void AddRound(Soup& s, const Vec3& a, const Vec3& b, float r, bool obstacle) {
    Vec3 axis = b - a;
    float len = glm::length(axis);
    Vec3 dir = len > 1e-5f ? axis / len : VEC3_UP;
    Vec3 lo = a - dir * r, hi = b + dir * r;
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
    if (go->GetComponentInParent<NavMeshAgent>()) return false; // actors are not ground
    if (go->GetComponentInParent<Rigidbody>()) return false;    // bodies move
    return true;
}

// Convex hull (monotone chain) on XZ of the vertices added since `first`.
void AddVolume(Soup& s, size_t first, bool obstacle) {
    std::vector<Vec2> pts;
    float ymin = 1e30f, ymax = -1e30f;
    for (size_t i = first; i + 2 < s.verts.size(); i += 3) {
        pts.emplace_back(s.verts[i], s.verts[i + 2]);
        ymin = std::min(ymin, s.verts[i + 1]);
        ymax = std::max(ymax, s.verts[i + 1]);
    }
    if (pts.size() < 3) return;
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> h(pts.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0)
            --k;
        h[k++] = pts[i];
    }
    h.resize(k > 0 ? k - 1 : 0);
    if (h.size() < 3) return;
    Volume v{{}, ymin, ymax, obstacle};
    for (Vec2 p : h)
        v.hull.insert(v.hull.end(), {p.x, 0, p.y});
    s.volumes.push_back(std::move(v));
}

void CollectGeometry(GameObject* root, Soup& soup) {
    for (Collider* c : root->GetComponentsInChildren<Collider>(true)) {
        if (!IsStaticGeometry(c)) continue;
        bool obstacle = c->gameObject()->GetComponentInParent<NavMeshObstacle>() != nullptr;
        size_t first = soup.verts.size();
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
            WorldShape w = c->ComputeWorldShape();
            if (w.kind == WorldShape::Sphere) AddRound(soup, w.center, w.center, w.radius, obstacle);
            if (w.kind == WorldShape::Capsule) AddRound(soup, w.segA, w.segB, w.radius, obstacle);
        }
        if (solid) AddVolume(soup, first, obstacle);
    }
}

struct RecastBuild {
    rcContext ctx{false};
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

void MarkVolumes(RecastBuild& b, const rcConfig& cfg, const NavMeshBuildSettings& s, const Soup& soup) {
    for (const Volume& v : soup.volumes) {
        float lo = v.ymin - s.agentClimb;
        // An obstacle clears everything it covers; another solid only its inside, not its top.
        float hi = v.obstacle ? v.ymax + cfg.ch : v.ymax - std::max(2 * cfg.ch, s.agentClimb);
        if (hi <= lo) continue;
        rcMarkConvexPolyArea(&b.ctx, v.hull.data(), int(v.hull.size() / 3), lo, hi, RC_NULL_AREA, *b.chf);
    }
}

rcConfig MakeConfig(const NavMeshBuildSettings& s, const Soup& soup) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(s.minRegionArea);
    cfg.mergeRegionArea = 20;
    cfg.maxVertsPerPoly = VERTS_PER_POLY;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(soup.verts.data(), int(soup.verts.size() / 3), cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight; // room above the highest floor
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    return cfg;
}

// The Recast pipeline; a message on failure.
std::string BuildPolys(RecastBuild& b, const rcConfig& cfg, const NavMeshBuildSettings& s, const Soup& soup) {
    int nverts = int(soup.verts.size() / 3), ntris = int(soup.tris.size() / 3);
    std::vector<unsigned char> areas(size_t(ntris), 0);
    rcMarkWalkableTriangles(&b.ctx, cfg.walkableSlopeAngle, soup.verts.data(), nverts, soup.tris.data(),
                            ntris, areas.data());
    for (int i = 0; i < ntris; ++i)
        if (soup.blocked[size_t(i)]) areas[size_t(i)] = RC_NULL_AREA;
    b.solid = rcAllocHeightfield();
    if (!rcCreateHeightfield(&b.ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return "the voxel grid could not be created (" + std::to_string(cfg.width) + " x " +
               std::to_string(cfg.height) + " cells)";
    if (!rcRasterizeTriangles(&b.ctx, soup.verts.data(), nverts, soup.tris.data(), areas.data(), ntris,
                              *b.solid, cfg.walkableClimb))
        return "rasterisation failed";
    rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.solid);
    b.chf = rcAllocCompactHeightfield();
    if (!rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf))
        return "the compact heightfield could not be built";
    MarkVolumes(b, cfg, s, soup);
    if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf)) return "erosion failed";
    // Watershed partitioning: the slowest of Recast's three, but its regions are compact, so
    // paths cross few polygons. Monotone regions (long thin strips) made every agent's corner
    // search walk several times as many portals each frame, which in a crowded arena cost
    // more than the bake saved.
    if (!rcBuildDistanceField(&b.ctx, *b.chf)) return "the distance field could not be built";
    if (!rcBuildRegions(&b.ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return "regions could not be built";
    b.cset = rcAllocContourSet();
    if (!rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset))
        return "contours could not be built";
    b.pmesh = rcAllocPolyMesh();
    if (!rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh))
        return "polygons could not be built";
    b.dmesh = rcAllocPolyMeshDetail();
    if (!rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *b.dmesh))
        return "the detail mesh could not be built";
    if (b.pmesh->npolys == 0) return "no walkable surface";
    return {};
}

dtNavMesh* MakeDetourMesh(RecastBuild& b, const rcConfig& cfg, const NavMeshBuildSettings& s,
                          std::string* error) {
    for (int i = 0; i < b.pmesh->npolys; ++i)
        b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? WALK_FLAG : 0;
    dtNavMeshCreateParams p{};
    p.verts = b.pmesh->verts;
    p.vertCount = b.pmesh->nverts;
    p.polys = b.pmesh->polys;
    p.polyAreas = b.pmesh->areas;
    p.polyFlags = b.pmesh->flags;
    p.polyCount = b.pmesh->npolys;
    p.nvp = b.pmesh->nvp;
    p.detailMeshes = b.dmesh->meshes;
    p.detailVerts = b.dmesh->verts;
    p.detailVertsCount = b.dmesh->nverts;
    p.detailTris = b.dmesh->tris;
    p.detailTriCount = b.dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        *error = "Detour could not pack the mesh (" + std::to_string(b.pmesh->nverts) + " vertices)";
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        *error = "Detour could not load the mesh";
        return nullptr;
    }
    return mesh;
}

std::map<std::string, std::shared_ptr<NavMeshData>>& Cache() {
    static std::map<std::string, std::shared_ptr<NavMeshData>> c;
    return c;
}
int g_bakeCount = 0;

// The Recast and Detour half of a bake: it reads only its inputs, so it may run on a
// worker thread. Errors come back as text; the caller logs them.
struct BuildResult {
    dtNavMesh* mesh = nullptr;
    std::string error;
};

BuildResult BuildMesh(const Soup& soup, const NavMeshBuildSettings& s) {
    BuildResult r;
    RecastBuild b;
    rcConfig cfg = MakeConfig(s, soup);
    r.error = BuildPolys(b, cfg, s, soup);
    if (r.error.empty()) r.mesh = MakeDetourMesh(b, cfg, s, &r.error);
    return r;
}

std::shared_ptr<NavMeshData> Finish(BuildResult r, const std::string& where, const NavMeshBuildSettings& s,
                                    const std::string& key) {
    if (!r.mesh) {
        Debug::LogError(where + r.error + "; agents will stay put");
        return nullptr;
    }
    return std::make_shared<NavMeshData>(r.mesh, s, key);
}

// Bakes started ahead of their level (BakeAhead), by key.
struct PendingBake {
    NavMeshBuildSettings settings;
    std::string where;
    std::future<BuildResult> result;
};
std::map<std::string, PendingBake>& Pending() {
    static std::map<std::string, PendingBake> p;
    return p;
}

bool SameSettings(const NavMeshBuildSettings& a, const NavMeshBuildSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.agentClimb == b.agentClimb &&
           a.agentSlope == b.agentSlope && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight &&
           a.minRegionArea == b.minRegionArea;
}

// Waits for a pending bake of the key: its mesh when it was baked with these settings.
bool TakePending(const std::string& key, const NavMeshBuildSettings& s, std::shared_ptr<NavMeshData>* out) {
    auto it = Pending().find(key);
    if (it == Pending().end()) return false;
    PendingBake p = std::move(it->second);
    Pending().erase(it);
    BuildResult r = p.result.get();
    if (!SameSettings(p.settings, s)) {
        dtFreeNavMesh(r.mesh);
        return false;
    }
    *out = Finish(std::move(r), p.where, s, key);
    return true;
}

std::string Where(GameObject* root, const std::string& key) {
    return "NavMesh bake '" + key + "' of '" + root->Path() + "': ";
}

bool Collect(GameObject* root, const std::string& where, Soup* soup) {
    CollectGeometry(root, *soup);
    if (!soup->tris.empty()) return true;
    Debug::LogError(where + "no static colliders to walk on; agents will stay put");
    return false;
}

std::shared_ptr<NavMeshData> BakeNow(GameObject* root, const std::string& key,
                                     const NavMeshBuildSettings& s) {
    ++g_bakeCount;
    std::string where = Where(root, key);
    Soup soup;
    if (!Collect(root, where, &soup)) return nullptr;
    return Finish(BuildMesh(soup, s), where, s, key);
}
} // namespace

std::shared_ptr<NavMeshData> NavMesh::Bake(GameObject* root, const std::string& key,
                                           const NavMeshBuildSettings& settings) {
    if (!root) return nullptr;
    if (key.empty()) return BakeNow(root, key, settings);
    auto it = Cache().find(key);
    if (it != Cache().end()) {
        if (!it->second)
            Debug::LogError("NavMesh '" + key + "' (cached) has no walkable surface; agents will stay put");
        return it->second;
    }
    std::shared_ptr<NavMeshData> data;
    if (!TakePending(key, settings, &data)) data = BakeNow(root, key, settings);
    Cache()[key] = data;
    return data;
}

// The geometry is read here, on the calling thread, while the objects exist; only the
// voxel and polygon work goes to the worker.
void NavMesh::BakeAhead(GameObject* root, const std::string& key, const NavMeshBuildSettings& settings) {
    if (!root || key.empty() || Cache().count(key) || Pending().count(key)) return;
    ++g_bakeCount;
    std::string where = Where(root, key);
    auto soup = std::make_shared<Soup>();
    if (!Collect(root, where, soup.get())) {
        Cache()[key] = nullptr;
        return;
    }
    Pending()[key] =
        PendingBake{settings, where,
                    std::async(std::launch::async, [soup, settings] { return BuildMesh(*soup, settings); })};
}

int NavMesh::BakeCount() {
    return g_bakeCount;
}
void NavMesh::ClearCache(const std::string& key) {
    std::shared_ptr<NavMeshData> unused;
    // TakePending erases the entry it waits for: pass it copies, never references into the map.
    if (key.empty()) {
        Cache().clear();
        while (!Pending().empty()) {
            std::string first = Pending().begin()->first;
            NavMeshBuildSettings settings = Pending().begin()->second.settings;
            TakePending(first, settings, &unused);
        }
    } else {
        Cache().erase(key);
        if (auto it = Pending().find(key); it != Pending().end()) {
            NavMeshBuildSettings settings = it->second.settings;
            TakePending(key, settings, &unused);
        }
    }
}

} // namespace engine
