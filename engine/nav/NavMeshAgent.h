#pragma once
// NavMeshAgent: moves its object over the world's navigation mesh with the crowd (paths,
// steering, avoidance of other agents). It writes its object's position (and its rotation
// toward its motion when updateRotation) once per frame, before the per-frame steps.
// Disabling it takes it out of the crowd; enabling it puts it back where its object stands.
#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"

namespace engine {

class NavWorld;

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

class NavMeshAgent final : public Component {
public:
    DINO_COMPONENT(NavMeshAgent, Component)

    float speed = 3.5f;         // top speed, units per second
    float angularSpeed = 120.f; // turn rate toward the motion, degrees per second
    float acceleration = 8.f;   // units per second squared
    float stoppingDistance = 0; // stops this far from the destination
    bool autoBraking = true;    // the crowd always slows down on the last corner
    float radius = 0.5f;
    float height = 2.f;
    float baseOffset = 0; // the object's pivot above the mesh
    bool updatePosition = true;
    bool updateRotation = true;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;

    void Describe(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Plans a path to the mesh point nearest `target` (searched within
    // NavMesh::PATH_END_SEARCH) and starts moving. False when off the mesh or unreachable.
    bool SetDestination(const Vec3& target);
    // Computes a path from the agent to `target` without following it.
    bool CalculatePath(const Vec3& target, NavMeshPath* path) const;
    // Follows a path computed by CalculatePath (to its last corner).
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    // Moves the agent to the mesh point nearest `position` without a path; clears the path.
    bool Warp(const Vec3& position);

    Vec3 destination() const { return _destination; }
    // Along the current path; the straight distance while a path is being planned.
    float remainingDistance() const;
    bool hasPath() const { return _hasPath; }
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const { return _status; }
    bool isStopped() const { return _stopped; }
    void SetIsStopped(bool stopped);
    Vec3 velocity() const;
    Vec3 desiredVelocity() const;
    bool isOnNavMesh() const;
    // The corners still ahead, from the agent's position to the end of the path.
    std::vector<Vec3> pathCorners() const;

    // Engine side: the crowd slot (-1 when not in a crowd).
    int crowdIndex() const { return _crowdIndex; }

private:
    friend class NavWorld;
    NavWorld* _world = nullptr;
    int _crowdIndex = -1;
    Vec3 _destination{0};
    Vec3 _pathEnd{0}; // the mesh point the path leads to
    bool _hasPath = false;
    bool _stopped = false;
    bool _arrived = false; // within stoppingDistance: the crowd holds it still
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
    uint32_t _writtenVersion = 0; // transform version right after the agent moved it
    Vec3 _writtenPosition{0};
    int _lod = -1;
    float _paramsKey[8] = {};
};

} // namespace engine
