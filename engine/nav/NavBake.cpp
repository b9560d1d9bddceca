// The bake: static colliders under a level root become triangles, Recast voxelises them
// and builds polygons, Detour turns those into a single-tile navigation mesh. A mesh shipped
// for the key and baked from the same triangles and settings replaces the Recast work.
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "engine/nav/NavSoup.h"

namespace engine {

namespace {
constexpr int VERTS_PER_POLY = 6;
constexpr unsigned short WALK_FLAG = 1;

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

void MarkVolumes(RecastBuild& b, const rcConfig& cfg, const NavMeshBuildSettings& s, const NavSoup& soup) {
    for (const NavVolume& v : soup.volumes) {
        float lo = v.ymin - s.agentClimb;
        // An obstacle clears everything it covers; another solid only its inside, not its top.
        float hi = v.obstacle ? v.ymax + cfg.ch : v.ymax - std::max(2 * cfg.ch, s.agentClimb);
        if (hi <= lo) continue;
        rcMarkConvexPolyArea(&b.ctx, v.hull.data(), int(v.hull.size() / 3), lo, hi, RC_NULL_AREA, *b.chf);
    }
}

// A count of cells as Recast takes it, held to `most` (its span heights and distances are
// small integers): settings far out of range must not overflow the conversion.
int Cells(double v, int most) {
    return v >= 0 ? int(std::min(v, double(most))) : 0;
}

rcConfig MakeConfig(const NavMeshBuildSettings& s, const NavSoup& soup) {
    constexpr int MOST = 1 << 20;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = Cells(std::ceil(s.agentHeight / cfg.ch), RC_SPAN_MAX_HEIGHT);
    cfg.walkableClimb = Cells(std::floor(s.agentClimb / cfg.ch), RC_SPAN_MAX_HEIGHT);
    cfg.walkableRadius = Cells(std::ceil(s.agentRadius / cfg.cs), 127); // erosion counts to 255 half-cells
    cfg.maxEdgeLen = Cells(12.f / cfg.cs, MOST);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = Cells(s.minRegionArea, MOST);
    cfg.mergeRegionArea = 20;
    cfg.maxVertsPerPoly = VERTS_PER_POLY;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(soup.verts.data(), int(soup.verts.size() / 3), cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight; // room above the highest floor
    return cfg;
}

std::string Number(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(f));
    return text;
}

// Sizes the voxel grid, or says why not: every cell costs memory in each Recast step, so a
// level whose ground spans more cells than the budget is refused before anything is
// allocated (a number typed wrong in a template must not take the game's memory).
std::string SizeGrid(rcConfig& cfg) {
    double w = std::floor(double(cfg.bmax[0] - cfg.bmin[0]) / cfg.cs + 0.5);
    double h = std::floor(double(cfg.bmax[2] - cfg.bmin[2]) / cfg.cs + 0.5);
    if (w * h <= double(NavMesh::MAX_BAKE_CELLS)) {
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
        return {};
    }
    return "the level's ground spans x " + Number(cfg.bmin[0]) + " to " + Number(cfg.bmax[0]) + ", z " +
           Number(cfg.bmin[2]) + " to " + Number(cfg.bmax[2]) + ": " + Number(float(w)) + " x " +
           Number(float(h)) + " cells of " + Number(cfg.cs) + ", more than the " +
           std::to_string(NavMesh::MAX_BAKE_CELLS) + " cells a bake may use";
}

// The Recast pipeline; a message on failure.
std::string BuildPolys(RecastBuild& b, const rcConfig& cfg, const NavMeshBuildSettings& s,
                       const NavSoup& soup) {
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
int g_loadCount = 0;

// The Recast and Detour half of a bake: it reads only its inputs, so it may run on a
// worker thread. Errors come back as text; the caller logs them. A change here that changes
// the mesh for the same inputs raises NAV_BAKE_CODE_VERSION (NavSoup.h).
struct BuildResult {
    dtNavMesh* mesh = nullptr;
    std::string error;
};

BuildResult BuildMesh(const NavSoup& soup, const NavMeshBuildSettings& s) {
    BuildResult r;
    if (GroundBounds(soup).empty()) {
        r.error = "no walkable surface (every collider is an obstacle)";
        return r;
    }
    rcConfig cfg = MakeConfig(s, soup);
    r.error = SizeGrid(cfg);
    if (!r.error.empty()) return r;
    RecastBuild b;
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

// A bake ahead runs on a worker where the build has threads; without, it runs when the
// level first needs its mesh.
std::launch BakeLaunch() {
    return HasThreads() ? std::launch::async : std::launch::deferred;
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

bool Collect(GameObject* root, const std::string& where, NavSoup* soup) {
    CollectNavGeometry(root, *soup);
    if (!soup->tris.empty()) return true;
    Debug::LogError(where + "no static colliders to walk on; agents will stay put");
    return false;
}

// The shipped mesh of the key when it was baked from this very soup and these settings.
std::shared_ptr<NavMeshData> LoadShipped(const std::string& key, const NavSoup& soup,
                                         const NavMeshBuildSettings& s) {
    if (key.empty()) return nullptr;
    dtNavMesh* mesh = NavMeshFile::LoadShipped(key, HashNavInputs(soup, s));
    if (!mesh) return nullptr;
    ++g_loadCount;
    return std::make_shared<NavMeshData>(mesh, s, key);
}

std::shared_ptr<NavMeshData> BakeNow(GameObject* root, const std::string& key,
                                     const NavMeshBuildSettings& s) {
    std::string where = Where(root, key);
    NavSoup soup;
    bool collected = Collect(root, where, &soup);
    if (collected)
        if (auto shipped = LoadShipped(key, soup, s)) return shipped;
    ++g_bakeCount;
    if (!collected) return nullptr;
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
    std::string where = Where(root, key);
    auto soup = std::make_shared<NavSoup>();
    bool collected = Collect(root, where, soup.get());
    if (collected)
        if (auto shipped = LoadShipped(key, *soup, settings)) {
            Cache()[key] = std::move(shipped);
            return;
        }
    ++g_bakeCount;
    if (!collected) {
        Cache()[key] = nullptr;
        return;
    }
    Pending()[key] = PendingBake{
        settings, where, std::async(BakeLaunch(), [soup, settings] { return BuildMesh(*soup, settings); })};
}

bool NavMesh::WriteShipped(GameObject* root, const std::string& key, const NavMeshBuildSettings& settings,
                           const std::filesystem::path& resourceRoot, std::string* error) {
    std::string path = NavMeshFile::ResourcePath(key);
    if (!root || path.empty()) {
        *error = "NavMesh '" + key + "': not a key a shipped mesh can be named after";
        return false;
    }
    NavSoup soup;
    CollectNavGeometry(root, soup);
    if (soup.tris.empty()) {
        *error = Where(root, key) + "no static colliders to walk on";
        return false;
    }
    BuildResult r = BuildMesh(soup, settings);
    if (!r.mesh) {
        *error = Where(root, key) + r.error;
        return false;
    }
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(r.mesh)->getTile(0);
    bool ok = NavMeshFile::Write(resourceRoot / (path + NavMeshFile::EXTENSION),
                                 HashNavInputs(soup, settings), tile->data, size_t(tile->dataSize), error);
    dtFreeNavMesh(r.mesh);
    return ok;
}

int NavMesh::BakeCount() {
    return g_bakeCount;
}
int NavMesh::ShippedCount() {
    return g_loadCount;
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
