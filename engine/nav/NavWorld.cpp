#include "engine/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/DetailFocus.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"

namespace engine {

namespace {
constexpr int FIRST_CAPACITY = 256;
constexpr float MAX_AGENT_RADIUS = 2.f; // also sets how far from the mesh an agent is placed
// Far agents (off screen) steer in this many turns: ten times a second at 60 frames, and
// glide on their velocity in between.
constexpr int FAR_GROUPS = 6;
// At most this many agents (the nearest to the focus) steer in full; in a crowd around the
// focus the others steer cheaply like the far ones.
constexpr size_t MAX_DETAILED = 48;
// How far from its object an agent being placed looks for the mesh.
constexpr float PLACE_REACH_SIDE = 4.f;
constexpr float PLACE_REACH_UP = 6.f;

// Obstacle avoidance sampling per quality (adaptive divisions, rings, depth).
void SetupAvoidance(dtCrowd* crowd) {
    const unsigned char SETTINGS[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = SETTINGS[i][0];
        p.adaptiveRings = SETTINGS[i][1];
        p.adaptiveDepth = SETTINGS[i][2];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
}
} // namespace

void SkipNavTriggerCalls();

NavWorld::NavWorld(World& world) : _world(world) {
    SkipNavTriggerCalls();
}

NavWorld::~NavWorld() {
    for (NavMeshAgent* a : _agents) {
        a->_crowdIndex = -1;
        a->_world = nullptr;
    }
    dtFreeCrowd(_crowd);
}

void NavWorld::AddSurface(NavMeshSurface* s) {
    _surfaces.push_back(s);
    UseMesh(s->data());
}

void NavWorld::RemoveSurface(NavMeshSurface* s) {
    std::erase(_surfaces, s);
    UseMesh(_surfaces.empty() ? nullptr : _surfaces.back()->data());
}

void NavWorld::UseMesh(std::shared_ptr<NavMeshData> m) {
    if (m == _mesh) return;
    _mesh = std::move(m);
    RebuildCrowd(std::max(FIRST_CAPACITY, _capacity));
}

// A new crowd on the active mesh; every agent is placed again where its object stands and
// keeps its destination.
void NavWorld::RebuildCrowd(int capacity) {
    dtFreeCrowd(_crowd);
    _crowd = nullptr;
    _capacity = 0;
    for (NavMeshAgent* a : _agents)
        a->_crowdIndex = -1;
    if (!_mesh) return;
    _crowd = dtAllocCrowd();
    if (!_crowd->init(capacity, MAX_AGENT_RADIUS, _mesh->mesh())) {
        Debug::LogError("Navigation: the crowd could not be created for " + std::to_string(capacity) +
                        " agents");
        dtFreeCrowd(_crowd);
        _crowd = nullptr;
        return;
    }
    _capacity = capacity;
    SetupAvoidance(_crowd);
    for (NavMeshAgent* a : _agents) {
        bool had = a->_hasPath;
        Vec3 dest = a->_destination;
        if (Place(a) && had) a->SetDestination(dest);
    }
}

void NavWorld::AddAgent(NavMeshAgent* a) {
    a->_world = this;
    _agents.push_back(a);
    Place(a);
}

void NavWorld::RemoveAgent(NavMeshAgent* a) {
    if (_crowd && a->_crowdIndex >= 0) _crowd->removeAgent(a->_crowdIndex);
    a->_crowdIndex = -1;
    a->_world = nullptr;
    std::erase(_agents, a);
}

// The crowd parameters an agent's fields (and its distance to the focus) ask for.
static dtCrowdAgentParams ParamsFor(const NavMeshAgent* a, bool detailed) {
    dtCrowdAgentParams p{};
    p.radius = a->radius;
    p.height = a->height;
    p.maxAcceleration = a->acceleration;
    p.maxSpeed = a->speed;
    int q = int(a->obstacleAvoidanceType);
    if (detailed) {
        p.collisionQueryRange = a->radius * 8;
        p.pathOptimizationRange = a->radius * 30;
        p.separationWeight = 2;
        p.updateFlags =
            DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
        if (q > 0) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = (unsigned char)(std::clamp(q - 1, 0, 3));
    } else {
        // Far from the focus: collisions with neighbours only, no sampling, no smoothing.
        p.collisionQueryRange = a->radius * 4;
        p.pathOptimizationRange = a->radius * 30;
        p.separationWeight = 0;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
    }
    p.queryFilterType = 0;
    return p;
}

void NavWorld::ApplyParams(NavMeshAgent* a, bool force) {
    if (!_crowd || a->_crowdIndex < 0) return;
    bool detailed = true;
    if (DetailFocus::Radius() > 0) {
        Vec3 d = a->transform()->position() - DetailFocus::Point();
        detailed = d.x * d.x + d.z * d.z <= _detailReachSq;
    }
    a->_lod = detailed ? 1 : 0;
    float key[8] = {a->radius,
                    a->height,
                    a->acceleration,
                    a->speed,
                    float(a->obstacleAvoidanceType),
                    detailed ? 1.f : 0.f,
                    0,
                    0};
    if (!force && std::memcmp(key, a->_paramsKey, sizeof key) == 0) return;
    std::memcpy(a->_paramsKey, key, sizeof key);
    dtCrowdAgentParams p = ParamsFor(a, detailed);
    _crowd->updateAgentParameters(a->_crowdIndex, &p);
}

bool NavWorld::Place(NavMeshAgent* a) {
    if (_crowd && a->_crowdIndex >= 0) _crowd->removeAgent(a->_crowdIndex);
    a->_crowdIndex = -1;
    a->_hasPath = false;
    a->_arrived = false;
    if (!_crowd) return false;
    // The agent goes onto the nearest mesh point within reach (the crowd's own reach is
    // shorter in height).
    Vec3 pos = a->transform()->position() - Vec3(0, a->baseOffset, 0);
    const float reach[3] = {PLACE_REACH_SIDE, PLACE_REACH_UP, PLACE_REACH_SIDE};
    dtPolyRef ref = 0;
    float nearest[3];
    _mesh->query()->findNearestPoly(&pos.x, reach, &_mesh->filter(), &ref, nearest);
    if (!ref) {
        Debug::LogWarning("NavMeshAgent on '" + a->gameObject()->Path() +
                          "' is not close enough to the navigation mesh");
        return false;
    }
    pos = Vec3(nearest[0], nearest[1], nearest[2]);
    dtCrowdAgentParams p = ParamsFor(a, true);
    int idx = _crowd->addAgent(&pos.x, &p);
    if (idx < 0) {
        RebuildCrowd(_capacity * 2); // full: twice the room, every agent placed again
        return a->_crowdIndex >= 0;
    }
    const dtCrowdAgent* ag = _crowd->getAgent(idx);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        _crowd->removeAgent(idx);
        Debug::LogWarning("NavMeshAgent on '" + a->gameObject()->Path() +
                          "' is not close enough to the navigation mesh");
        return false;
    }
    a->_crowdIndex = idx;
    if (a->updatePosition) a->transform()->SetPosition(pos + Vec3(0, a->baseOffset, 0));
    std::memset(a->_paramsKey, 0, sizeof a->_paramsKey);
    ApplyParams(a, true);
    a->_writtenPosition = a->transform()->position();
    a->_writtenVersion = a->transform()->version();
    return true;
}

// Code (or a tween) moved the object since the agent wrote it: the agent follows.
void NavWorld::SyncAgentIn(NavMeshAgent* a) {
    Transform* t = a->transform();
    if (t->version() == a->_writtenVersion) return;
    Vec3 p = t->position();
    a->_writtenVersion = t->version();
    if (glm::length(p - a->_writtenPosition) < 1e-3f) return;
    bool had = a->_hasPath && !a->_arrived;
    Vec3 dest = a->_destination;
    if (a->Warp(p) && had) a->SetDestination(dest);
}

void NavWorld::WriteAgentOut(NavMeshAgent* a, float dt) {
    const dtCrowdAgent* ag = _crowd->getAgent(a->_crowdIndex);
    Transform* t = a->transform();
    if (a->updatePosition) t->SetPosition(Vec3(ag->npos[0], ag->npos[1] + a->baseOffset, ag->npos[2]));
    Vec3 v(ag->vel[0], 0, ag->vel[2]);
    if (a->updateRotation && glm::dot(v, v) > 1e-4f) {
        Quat target = LookRotation(glm::normalize(v));
        Quat cur = t->rotation();
        float angle = glm::degrees(glm::angle(glm::inverse(cur) * target));
        float step = a->angularSpeed * dt;
        t->SetRotation(angle <= step || angle < 1e-3f ? target : glm::slerp(cur, target, step / angle));
    }
    a->_writtenPosition = t->position();
    a->_writtenVersion = t->version();
    // Within the stopping distance the agent is held where it is, its path kept.
    if (a->_hasPath && !a->_arrived && a->stoppingDistance > 0 &&
        a->remainingDistance() <= a->stoppingDistance) {
        a->_arrived = true;
        _crowd->resetMoveTarget(a->_crowdIndex);
    }
}

// How far (squared, on the ground plane) full steering reaches this frame: the focus radius,
// or less when more than MAX_DETAILED agents stand within it.
float NavWorld::DetailReachSq() {
    float reach = DetailFocus::Radius() * DetailFocus::Radius();
    _nearFocus.clear();
    for (size_t i = 0; i < _agents.size(); ++i) {
        PrefetchAhead(i);
        NavMeshAgent* a = _agents[i];
        if (a->_crowdIndex < 0) continue;
        Vec3 d = a->transform()->position() - DetailFocus::Point();
        float d2 = d.x * d.x + d.z * d.z;
        if (d2 <= reach) _nearFocus.push_back(d2);
    }
    if (_nearFocus.size() <= MAX_DETAILED) return reach;
    auto kth = _nearFocus.begin() + std::ptrdiff_t(MAX_DETAILED - 1);
    std::nth_element(_nearFocus.begin(), kth, _nearFocus.end());
    return *kth;
}

void NavWorld::PreUpdate() {
    if (!_crowd) return;
    ++_busy;
    float dt = Time::deltaTime();
    _detailReachSq = DetailFocus::Radius() > 0 ? DetailReachSq() : INFINITY;
    bool grouped = false;
    for (size_t i = 0; i < _agents.size(); ++i) {
        PrefetchAhead(i);
        NavMeshAgent* a = _agents[i];
        if (a->_crowdIndex < 0) continue; // off the mesh: only Warp or a new enable places it
        SyncAgentIn(a);
        ApplyParams(a, false);
        grouped |= a->_lod == 0;
    }
    if (dt > 0) {
        if (grouped)
            StepGrouped(dt);
        else
            StepAll(dt);
    }
    --_busy;
    WorldLocal<NavWorld>::Collect(_world, this);
}

void NavWorld::StepAll(float dt) {
    _crowd->update(dt, nullptr);
    for (NavMeshAgent* a : _agents)
        if (a->_crowdIndex >= 0) WriteAgentOut(a, dt);
}

// Agents near the focus step every frame; the others in FAR_GROUPS groups, one group per
// frame with FAR_GROUPS frames of time, and glide on their velocity in between. Each pass
// sees only its own agents (the crowd skips inactive ones). The near ones and this turn's
// far group are listed once, so switching between the passes touches only them.
void NavWorld::StepGrouped(float dt) {
    const int group = int(++_frame % FAR_GROUPS);
    _nearTurn.clear();
    _farTurn.clear();
    for (size_t i = 0; i < _agents.size(); ++i) {
        PrefetchAhead(i);
        NavMeshAgent* a = _agents[i];
        if (a->_crowdIndex < 0) continue;
        const bool near = a->_lod == 1;
        if (near)
            _nearTurn.push_back(a->_crowdIndex);
        else if (a->_crowdIndex % FAR_GROUPS == group)
            _farTurn.push_back(a->_crowdIndex);
        _crowd->getEditableAgent(a->_crowdIndex)->active = near;
    }
    _crowd->update(dt, nullptr);
    for (int idx : _nearTurn)
        _crowd->getEditableAgent(idx)->active = false;
    for (int idx : _farTurn)
        _crowd->getEditableAgent(idx)->active = true;
    _crowd->update(dt * FAR_GROUPS, nullptr);
    for (size_t i = 0; i < _agents.size(); ++i) {
        PrefetchAhead(i);
        NavMeshAgent* a = _agents[i];
        if (a->_crowdIndex < 0) continue;
        _crowd->getEditableAgent(a->_crowdIndex)->active = true;
        if (a->_lod == 1 || a->_crowdIndex % FAR_GROUPS == group)
            WriteAgentOut(a, dt);
        else
            Glide(a, dt);
    }
}

// Agents, their transforms and their crowd records lie apart in memory: a walk over the
// agents asks for agent i + 2 * PREFETCH_AHEAD, and for the transform and crowd record of
// agent i + PREFETCH_AHEAD (whose own lines were asked for a few agents earlier).
void NavWorld::PrefetchAhead(size_t i) const {
    const size_t n = _agents.size();
    if (i + 2 * PREFETCH_AHEAD < n) Prefetch(_agents[i + 2 * PREFETCH_AHEAD]);
    if (i + PREFETCH_AHEAD >= n) return;
    const NavMeshAgent* a = _agents[i + PREFETCH_AHEAD];
    Prefetch(a->transform());
    if (a->_crowdIndex < 0 || !_crowd) return;
    const dtCrowdAgent* ag = _crowd->getAgent(a->_crowdIndex);
    Prefetch(ag);
    Prefetch(ag->npos);
}

void NavWorld::Glide(NavMeshAgent* a, float dt) {
    if (!a->updatePosition) return;
    const dtCrowdAgent* ag = _crowd->getAgent(a->_crowdIndex);
    Transform* t = a->transform();
    t->SetPosition(t->position() + Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) * dt);
    a->_writtenPosition = t->position();
    a->_writtenVersion = t->version();
}

} // namespace engine
