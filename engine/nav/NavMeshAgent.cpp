/*
 * Plans each path in the call that asks for it and writes it straight into the agent's slot in the
 * Detour crowd, so the outcome is known when SetDestination returns. Most methods reach that slot
 * through Access, whose empty result makes them return a neutral value. _hasPath, _arrived and
 * _stopped are kept beside the crowd's own target state, because an agent can have a path while
 * the crowd holds no target for it. Stopping relies on this: the crowd's target is cleared,
 * _destination stays, and releasing the agent plans again from where it then stands.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {
constexpr int MAX_PATH = 256; // the crowd's corridor capacity
// A destination moved less than this keeps the current corridor (a foe chased every frame).
constexpr float RETARGET_DISTANCE = 1.5f;

const char* const AVOIDANCE_NAMES[] = {"NoObstacleAvoidance", "LowQualityObstacleAvoidance",
                                       "MedQualityObstacleAvoidance", "GoodQualityObstacleAvoidance",
                                       "HighQualityObstacleAvoidance"};

Vec3 V(const float* p) {
    return {p[0], p[1], p[2]};
}
} // namespace

void NavMeshAgent::Describe(FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("angularSpeed", angularSpeed);
    v.Field("acceleration", acceleration);
    v.Field("stoppingDistance", stoppingDistance);
    v.Field("autoBraking", autoBraking);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("baseOffset", baseOffset);
    v.Field("updatePosition", updatePosition);
    v.Field("updateRotation", updateRotation);
    v.Field("obstacleAvoidanceType", obstacleAvoidanceType, EnumNames{AVOIDANCE_NAMES});
}

void NavMeshAgent::OnEnable() {
    if (World* w = gameObject()->world()) WorldLocal<NavWorld>::Acquire(*w).AddAgent(this);
}

void NavMeshAgent::OnDisable() {
    World* w = gameObject()->world();
    NavWorld* nw = NavWorld::Of(w);
    // An agent that is not attached to this world's NavWorld must not give back a reference.
    // RemoveAgent also has to run before Release, while nw is still held.
    if (!nw || _world != nw) return;
    nw->RemoveAgent(this);
    _hasPath = false;
    WorldLocal<NavWorld>::Release(*w);
}

namespace {
struct AgentAccess {
    dtCrowdAgent* ag = nullptr;
    const NavMeshData* mesh = nullptr;
    explicit operator bool() const { return ag != nullptr; }
};

// Both pointers are borrowed from the world, so a result is used within one call and not stored.
AgentAccess Access(NavWorld* w, int idx) {
    if (!w || idx < 0 || !w->crowd() || !w->mesh()) return {};
    return {w->crowd()->getEditableAgent(idx), w->mesh().get()};
}

NavMeshPathStatus StatusOf(bool partial, const float* end, const Vec3& target,
                           const NavMeshBuildSettings& s) {
    float flat = glm::length(Vec2(end[0] - target.x, end[2] - target.z));
    bool far = flat > s.cellSize * 2 || std::fabs(end[1] - target.y) > s.agentHeight;
    return partial || far ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

// Brings the corners up to date at once; otherwise remainingDistance would add up the old path's
// corners until the crowd's next update.
void RefreshCorners(dtCrowdAgent* ag, const NavMeshData& m) {
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                            DT_CROWDAGENT_MAX_CORNERS, m.query(), &m.filter());
}
} // namespace

bool NavMeshAgent::SetDestination(const Vec3& target) {
    // Stored before any check, so destination() returns the latest request even when the call
    // fails.
    _destination = target;
    AgentAccess acc = Access(_world, _crowdIndex);
    if (!acc) return false;
    dtCrowdAgent* ag = acc.ag;
    const NavMeshData& m = *acc.mesh;
    float ext[3] = {NavMesh::PATH_END_SEARCH, NavMesh::PATH_END_SEARCH, NavMesh::PATH_END_SEARCH};
    dtPolyRef endRef = 0;
    float endPos[3];
    m.query()->findNearestPoly(&target.x, ext, &m.filter(), &endRef, endPos);
    // Detour reports success with a zero reference when the search box holds no polygon, so the
    // reference is tested and not the status.
    if (!endRef) {
        ResetPath();
        _status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    // The distance is measured from the last target, not from where the chase began: a foe moving
    // 0.4 per call can be followed far on one corridor. Arrived and stopped agents plan anew,
    // since the crowd holds no target for them.
    bool keep = _hasPath && !_arrived && !_stopped && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                ag->corridor.getPathCount() > 0 && dtVdist(endPos, ag->targetPos) < RETARGET_DISTANCE;
    // The corridor's end slides along the surface and may halt at a wall short of endPos, so the
    // target is read back from the corridor. If the move fails, the full search below runs.
    if (keep && ag->corridor.moveTargetPosition(endPos, m.query(), &m.filter())) {
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        ag->targetRef = ag->corridor.getLastPoly();
    } else {
        dtPolyRef path[MAX_PATH];
        int n = 0;
        dtStatus st = m.query()->findPath(ag->corridor.getFirstPoly(), endRef, ag->npos, endPos, &m.filter(),
                                          path, &n, MAX_PATH);
        if (dtStatusFailed(st) || n == 0) {
            ResetPath();
            _status = NavMeshPathStatus::PathInvalid;
            return false;
        }
        // findPath also succeeds when it can't get to endRef, or when the path outgrows the
        // buffer; the last polygon shows both cases. The end is then pulled onto that polygon,
        // because a corridor's target must lie in its last one.
        bool partial = path[n - 1] != endRef;
        if (partial) m.query()->closestPointOnPoly(path[n - 1], endPos, endPos, nullptr);
        ag->corridor.setCorridor(endPos, path, n);
        ag->boundary.reset();
        ag->partial = partial;
        ag->targetRef = path[n - 1];
        dtVcopy(ag->targetPos, endPos);
        // These fields take the values of a finished request, so the crowd follows the corridor
        // without queueing a search of its own.
        ag->targetReplan = false;
        ag->targetReplanTime = 0;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    }
    _status = StatusOf(ag->targetRef != endRef, ag->targetPos, target, m.settings());
    _pathEnd = V(ag->targetPos);
    RefreshCorners(ag, m);
    _hasPath = true;
    _arrived = false;
    // Comes last because _status, _pathEnd and the corners are taken from the slot's target first.
    if (_stopped) _world->crowd()->resetMoveTarget(_crowdIndex);
    return true;
}

bool NavMeshAgent::CalculatePath(const Vec3& target, NavMeshPath* path) const {
    if (path) *path = {};
    AgentAccess acc = Access(_world, _crowdIndex);
    if (!acc) return false;
    return acc.mesh->CalculatePath(V(acc.ag->npos), target, path);
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
    if (path.status == NavMeshPathStatus::PathInvalid || path.corners.empty()) return false;
    // Only the last corner is used: the route is planned again from the agent's position and may
    // differ from the given corners.
    if (!SetDestination(path.corners.back())) return false;
    _status = path.status; // a partial path stays partial though its end is on the mesh
    return true;
}

// Leaves _status and _destination alone, so SetDestination sets PathInvalid itself after calling
// this.
void NavMeshAgent::ResetPath() {
    _hasPath = false;
    _arrived = false;
    if (_world && _world->crowd() && _crowdIndex >= 0) _world->crowd()->resetMoveTarget(_crowdIndex);
}

bool NavMeshAgent::Warp(const Vec3& position) {
    AgentAccess acc = Access(_world, _crowdIndex);
    if (!acc) {
        // Not in a crowd (no mesh yet, or placed off the mesh): try to get in at the point.
        if (!_world) return false;
        // The transform stays at the new point even if Place fails.
        transform()->SetPosition(position + Vec3(0, baseOffset, 0));
        return _world->Place(this);
    }
    dtCrowdAgent* ag = acc.ag;
    const NavMeshData& m = *acc.mesh;
    const float* ext = _world->crowd()->getQueryHalfExtents();
    dtPolyRef ref = 0;
    float nearest[3];
    m.query()->findNearestPoly(&position.x, ext, &m.filter(), &ref, nearest);
    // Nothing has changed yet, so a failed warp leaves the agent on its current path.
    if (!ref) return false;
    ResetPath();
    // Corridor and npos must name the same spot. Neighbours, corners and velocities belong to the
    // old place and would steer the first step after the warp.
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, nearest);
    transform()->SetPosition(V(nearest) + Vec3(0, baseOffset, 0));
    _writtenPosition = transform()->position();
    _writtenVersion = transform()->version();
    return true;
}

float NavMeshAgent::remainingDistance() const {
    AgentAccess acc = Access(_world, _crowdIndex);
    if (!acc || !_hasPath) return 0;
    const dtCrowdAgent* ag = acc.ag;
    if (_arrived || _stopped) return glm::length(_pathEnd - V(ag->npos)); // the crowd holds no target
    if (pathPending()) return glm::length(_destination - V(ag->npos));
    float d = 0;
    Vec3 prev = V(ag->npos);
    // The crowd keeps only the next few corners. From (0,0,0) with corners (3,0,0) and (3,0,4),
    // the sum is 3 + 4 = 7; if the last one isn't the path's end and the target is (3,0,10), a
    // straight 6 is added, giving 13. Such a sum can fall short of the real path.
    for (int i = 0; i < ag->ncorners; ++i) {
        Vec3 c = V(&ag->cornerVerts[i * 3]);
        d += glm::length(c - prev);
        prev = c;
    }
    bool reachesEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) d += glm::length(V(ag->targetPos) - prev);
    return d;
}

// SetDestination leaves the target valid, so a pending state comes from a search the crowd starts
// itself.
bool NavMeshAgent::pathPending() const {
    AgentAccess acc = Access(_world, _crowdIndex);
    if (!acc || !_hasPath) return false;
    unsigned char s = acc.ag->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (_stopped == stopped) return;
    // Must change before SetDestination runs, which would otherwise clear the new target again.
    _stopped = stopped;
    if (!_world || !_world->crowd() || _crowdIndex < 0) return;
    if (stopped)
        _world->crowd()->resetMoveTarget(_crowdIndex);
    else if (_hasPath)
        SetDestination(_destination);
}

Vec3 NavMeshAgent::velocity() const {
    AgentAccess acc = Access(_world, _crowdIndex);
    return acc ? V(acc.ag->vel) : Vec3(0);
}

Vec3 NavMeshAgent::desiredVelocity() const {
    AgentAccess acc = Access(_world, _crowdIndex);
    return acc ? V(acc.ag->dvel) : Vec3(0);
}

bool NavMeshAgent::isOnNavMesh() const {
    AgentAccess acc = Access(_world, _crowdIndex);
    // False while the agent crosses an off-mesh connection, too.
    return acc && acc.ag->state == DT_CROWDAGENT_STATE_WALKING;
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
    std::vector<Vec3> out;
    AgentAccess acc = Access(_world, _crowdIndex);
    if (!acc || !_hasPath) return out;
    const dtCrowdAgent* ag = acc.ag;
    const dtPathCorridor& c = ag->corridor;
    float straight[MAX_PATH * 3];
    int n = 0;
    // Runs over the whole corridor, since the slot's own corner list is short. The first point is
    // the agent's position.
    acc.mesh->query()->findStraightPath(ag->npos, ag->targetPos, c.getPath(), c.getPathCount(), straight,
                                        nullptr, nullptr, &n, MAX_PATH);
    for (int i = 0; i < n; ++i)
        out.push_back(V(&straight[i * 3]));
    return out;
}

} // namespace engine
