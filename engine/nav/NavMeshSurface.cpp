#include <DetourCrowd.h>

#include "engine/assets/Registry.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Physics.h"

namespace engine {

// The agent's size and the cell size set the bake's cost: each is held to what an arena can use.
void NavMeshSurface::Describe(FieldVisitor& v) {
    v.Field("key", key);
    v.Field("agentRadius", agentRadius);
    v.Bound("agentRadius", agentRadius, 0.f, 20.f);
    v.Field("agentHeight", agentHeight);
    v.Bound("agentHeight", agentHeight, 0.1f, 100.f);
    v.Field("agentClimb", agentClimb);
    v.Bound("agentClimb", agentClimb, 0.f, 20.f);
    v.Field("agentSlope", agentSlope);
    v.Bound("agentSlope", agentSlope, 0.f, 90.f);
    v.Field("cellSize", cellSize);
    v.Bound("cellSize", cellSize, 0.05f, 10.f);
}

NavMeshBuildSettings NavMeshSurface::BuildSettings() const {
    NavMeshBuildSettings b;
    b.agentRadius = agentRadius;
    b.agentHeight = agentHeight;
    b.agentClimb = agentClimb;
    b.agentSlope = agentSlope;
    b.cellSize = cellSize > 0.05f ? cellSize : 0.05f;
    b.cellHeight = b.cellSize * 2 / 3;
    return b;
}

// Bakes at creation: inside a template instantiation every collider of the level exists
// and has its fields by then, and the level's first frame is still to come.
void NavMeshSurface::Awake() {
    if (_baked) return;
    _baked = true;
    _data = NavMesh::Bake(gameObject(), BakeKey(), BuildSettings());
}

void NavMesh::BakeAhead(const Template& level, Transform* parent) {
    World* world = World::Current();
    if (!world) return;
    // The copy sits under an inactive holder: no component wakes, registers or plays, and the
    // surfaces' colliders still have their template fields and world placement.
    GameObject* holder = world->CreateGameObject("NavBakeAhead", parent);
    holder->SetActive(false);
    if (GameObject* copy = InstantiateTemplate(level, holder->transform()))
        for (NavMeshSurface* s : copy->GetComponentsInChildren<NavMeshSurface>(true))
            NavMesh::BakeAhead(s->gameObject(), s->BakeKey(), s->BuildSettings());
    Destroy(holder);
}

std::string NavMeshSurface::BakeKey() const {
    return key.empty() ? gameObject()->name : key;
}

void NavMeshSurface::Rebake() {
    std::string k = BakeKey();
    NavMesh::ClearCache(k);
    _data = NavMesh::Bake(gameObject(), k, BuildSettings());
    if (_registered) {
        NavWorld* w = NavWorld::Of(gameObject()->world());
        w->RemoveSurface(this);
        w->AddSurface(this);
    }
}

void NavMeshSurface::OnEnable() {
    if (World* w = gameObject()->world()) {
        WorldLocal<NavWorld>::Acquire(*w).AddSurface(this);
        _registered = true;
    }
}

void NavMeshSurface::OnDisable() {
    if (!_registered) return;
    _registered = false;
    World* w = gameObject()->world();
    if (NavWorld* nw = NavWorld::Of(w)) {
        nw->RemoveSurface(this);
        WorldLocal<NavWorld>::Release(*w);
    }
}

void SkipNavTriggerCalls() {
    Physics::SkipTriggerCallsFor(typeid(NavMeshAgent));
    Physics::SkipTriggerCallsFor(typeid(NavMeshSurface));
    Physics::SkipTriggerCallsFor(typeid(NavMeshObstacle));
}

void RegisterNavComponents() {
    SkipNavTriggerCalls();
    // Surfaces wake first in a level so its mesh is there when its agents are enabled.
    ComponentRegistry::Register<NavMeshSurface>(-1000);
    ComponentRegistry::Register<NavMeshObstacle>();
    ComponentRegistry::Register<NavMeshAgent>();
}

} // namespace engine
