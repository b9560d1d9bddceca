#pragma once
// NavWorld: a world's navigation state: the enabled surfaces (the newest one's mesh is the
// active mesh) and the DetourCrowd that moves the enabled agents, updated once per frame in
// the PreUpdate hook. It exists while a surface or an agent is enabled.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/WorldLocal.h"

class dtCrowd;

namespace engine {

class NavMeshAgent;
class NavMeshSurface;

class NavWorld final : public Subsystem {
public:
    explicit NavWorld(World& world);
    ~NavWorld() override;

    static NavWorld* Current() { return WorldLocal<NavWorld>::Find(World::Current()); }
    static NavWorld* Of(World* w) { return WorldLocal<NavWorld>::Find(w); }

    void PreUpdate() override;

    const std::shared_ptr<NavMeshData>& mesh() const { return _mesh; }
    dtCrowd* crowd() const { return _crowd; }
    int agentCount() const { return int(_agents.size()); }

    // Engine side.
    void AddSurface(NavMeshSurface* s);
    void RemoveSurface(NavMeshSurface* s);
    void AddAgent(NavMeshAgent* a);
    void RemoveAgent(NavMeshAgent* a);
    // Puts the agent into the crowd at its object's position (false when off the mesh).
    bool Place(NavMeshAgent* a);
    void ApplyParams(NavMeshAgent* a, bool force);

private:
    friend class WorldLocal<NavWorld>;
    void UseMesh(std::shared_ptr<NavMeshData> m);
    void RebuildCrowd(int capacity);
    void SyncAgentIn(NavMeshAgent* a);
    void WriteAgentOut(NavMeshAgent* a, float dt);
    void StepAll(float dt);
    void StepGrouped(float dt);
    void Glide(NavMeshAgent* a, float dt);
    float DetailReachSq();
    void PrefetchAhead(size_t i) const;

    World& _world;
    std::vector<NavMeshSurface*> _surfaces;
    std::vector<NavMeshAgent*> _agents;
    std::shared_ptr<NavMeshData> _mesh;
    dtCrowd* _crowd = nullptr;
    int _capacity = 0;
    long _frame = 0;
    float _detailReachSq = INFINITY;
    std::vector<float> _nearFocus;        // scratch of DetailReachSq
    std::vector<int> _nearTurn, _farTurn; // scratch of StepGrouped: crowd indices
    int _users = 0;
    int _busy = 0;
    bool _doomed = false;
};

} // namespace engine
