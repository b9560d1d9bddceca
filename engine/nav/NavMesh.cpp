/*
 * Answers point and path queries on a baked Detour mesh. The static calls fetch the current
 * world's mesh and forward to its NavMeshData, or reset the result and return false when there is
 * none. A path query snaps both ends to the mesh, finds a corridor of polygons between them, then
 * pulls it straight into corners. Each NavMeshData owns its mesh and one query object, which its
 * calls share.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "engine/core/DetailFocus.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {
constexpr int QUERY_NODES = 4096;
// Sizes the corridor buffer; a route through more polygons is cut short and reported as partial.
constexpr int MAX_PATH_POLYS = 512;
constexpr int MAX_CORNERS = 256;
constexpr unsigned short WALK_FLAG = 1;
} // namespace

// Takes ownership of `mesh`, which the destructor frees; the query keeps a pointer to it.
NavMeshData::NavMeshData(dtNavMesh* mesh, NavMeshBuildSettings settings, std::string key)
    : _mesh(mesh), _query(dtAllocNavMeshQuery()), _filter(std::make_unique<dtQueryFilter>()),
      _settings(settings), _key(std::move(key)) {
    _query->init(_mesh, QUERY_NODES);
    // Polygons without this flag bit are invisible to every query made through the filter.
    _filter->setIncludeFlags(WALK_FLAG);
    _filter->setExcludeFlags(0);
}

NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

const dtQueryFilter& NavMeshData::filter() const {
    return *_filter;
}

int NavMeshData::polygonCount() const {
    const dtNavMesh* m = _mesh;
    int n = 0;
    // Goes over the tile slots the mesh has room for; an unused slot has no header and is skipped.
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

bool NavMeshData::SamplePosition(const Vec3& point, NavMeshHit* hit, float maxDistance) const {
    if (hit) *hit = {};
    // Written as a negation so that a NaN distance is refused as well.
    if (!(maxDistance > 0)) return false;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    float nearest[3];
    dtPolyRef ref = 0;
    if (dtStatusFailed(_query->findNearestPoly(&point.x, ext, _filter.get(), &ref, nearest)) || !ref)
        return false;
    Vec3 p(nearest[0], nearest[1], nearest[2]);
    float d = glm::length(p - point);
    // The search area is a box, whose corners lie beyond the radius: with a maxDistance of 2, a
    // point 1.5 off on each axis is found but is about 2.6 away.
    if (d > maxDistance) return false;
    if (hit) *hit = {p, d, true};
    return true;
}

// Although const, this uses the query's node pool, so two threads must not call it on the same
// object at once.
bool NavMeshData::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath* path) const {
    NavMeshPath local;
    NavMeshPath& out = path ? *path : local;
    out.corners.clear();
    out.status = NavMeshPathStatus::PathInvalid;
    // With the default agent the start is searched 2 units sideways and 3 up and down.
    float startExt[3] = {_settings.agentRadius * 4, _settings.agentHeight * 1.5f, _settings.agentRadius * 4};
    float endExt[3] = {NavMesh::PATH_END_SEARCH, NavMesh::PATH_END_SEARCH, NavMesh::PATH_END_SEARCH};
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    _query->findNearestPoly(&from.x, startExt, _filter.get(), &startRef, startPos);
    _query->findNearestPoly(&to.x, endExt, _filter.get(), &endRef, endPos);
    // A reference left at zero means no polygon was in reach; the path stays invalid and without
    // corners.
    if (!startRef || !endRef) return false;
    dtPolyRef polys[MAX_PATH_POLYS];
    int npolys = 0;
    dtStatus st =
        _query->findPath(startRef, endRef, startPos, endPos, _filter.get(), polys, &npolys, MAX_PATH_POLYS);
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    // Moves the end onto the last polygon reached, so the corners stop there and not at a point
    // outside the corridor.
    if (partial) _query->closestPointOnPoly(polys[npolys - 1], endPos, endPos, nullptr);
    float straight[MAX_CORNERS * 3];
    int ncorners = 0;
    _query->findStraightPath(startPos, endPos, polys, npolys, straight, nullptr, nullptr, &ncorners,
                             MAX_CORNERS);
    for (int i = 0; i < ncorners; ++i)
        out.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    // A destination off the mesh (inside an obstacle, say) is only reached partly.
    Vec3 end(endPos[0], endPos[1], endPos[2]);
    float flat = glm::length(Vec2(end.x - to.x, end.z - to.z));
    // With the default cell size the tolerance is 0.6 sideways: an end 0.5 off still completes the
    // path, one 0.7 off makes it partial.
    bool far = flat > _settings.cellSize * 2 || std::fabs(end.y - to.y) > _settings.agentHeight;
    out.status = partial || far ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    // True for partial paths too, so callers who need to arrive must check the status.
    return true;
}

// The returned shared pointer keeps the mesh alive during a query even if the world switches to
// another.
std::shared_ptr<NavMeshData> NavMesh::Active() {
    NavWorld* w = NavWorld::Current();
    return w ? w->mesh() : nullptr;
}

bool NavMesh::SamplePosition(const Vec3& point, NavMeshHit* hit, float maxDistance, int) {
    auto m = Active();
    if (!m) {
        if (hit) *hit = {};
        return false;
    }
    return m->SamplePosition(point, hit, maxDistance);
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath* path) {
    auto m = Active();
    if (!m) {
        if (path) *path = {};
        return false;
    }
    return m->CalculatePath(from, to, path);
}

void NavMesh::SetDetailFocus(const Vec3& point, float radius) {
    DetailFocus::Set(point, radius);
}

} // namespace engine
