/*
 * Each call casts the generic component back to the engine's agent type and falls back to a
 * neutral result when the cast fails. Speed and radius can be read and written on a disabled
 * agent, while calls that touch its path also require it to be active and enabled. CalculatePath
 * and FollowPath form a pair: the first hands out corner points, the second turns them back into a
 * path.
 */
#include "game/combat/AgentOps.h"

#include "engine/assets/Registry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

namespace Morvane::agents {

namespace {
engine::NavMeshAgent* A(engine::Component* c) {
    return dynamic_cast<engine::NavMeshAgent*>(c);
}
} // namespace

engine::Component* Find(engine::GameObject* go) {
    return go ? go->GetComponent<engine::NavMeshAgent>() : nullptr;
}

float Speed(engine::Component* c) {
    auto* a = A(c);
    return a ? a->speed : 0.f;
}
void SetSpeed(engine::Component* c, float speed) {
    if (auto* a = A(c)) a->speed = speed;
}
float Radius(engine::Component* c) {
    auto* a = A(c);
    return a ? a->radius : 0.f;
}
void SetRadius(engine::Component* c, float radius) {
    if (auto* a = A(c)) a->radius = radius;
}
float RemainingDistance(engine::Component* c) {
    auto* a = A(c);
    return a && a->isActiveAndEnabled() ? a->remainingDistance() : 0.f;
}
void SetDestination(engine::Component* c, const engine::Vec3& destination) {
    if (auto* a = A(c); a && a->isActiveAndEnabled()) a->SetDestination(destination);
}
void ResetPath(engine::Component* c) {
    if (auto* a = A(c); a && a->isActiveAndEnabled()) a->ResetPath();
}
// If the agent is missing, inactive or refuses the warp, the transform is moved directly, so the
// position still changes as long as there is a component.
void Warp(engine::Component* c, const engine::Vec3& position) {
    auto* a = A(c);
    if (a && a->isActiveAndEnabled() && a->Warp(position)) return;
    if (c) c->transform()->SetPosition(position);
}
void SetEnabled(engine::Component* c, bool on) {
    if (c) c->SetEnabled(on);
}
// Failed leaves `corners` as it was. The other three results overwrite it, so a Partial path still
// hands back its corner points.
PathStatus CalculatePath(engine::Component* c, const engine::Vec3& destination,
                         std::vector<engine::Vec3>& corners) {
    auto* a = A(c);
    engine::NavMeshPath path;
    if (!a || !a->isActiveAndEnabled() || !a->CalculatePath(destination, &path)) return PathStatus::Failed;
    corners = path.corners;
    switch (path.status) {
    case engine::NavMeshPathStatus::PathComplete:
        return PathStatus::Complete;
    case engine::NavMeshPathStatus::PathPartial:
        return PathStatus::Partial;
    default:
        return PathStatus::Invalid;
    }
}
void FollowPath(engine::Component* c, const engine::Vec3& destination,
                const std::vector<engine::Vec3>& corners) {
    auto* a = A(c);
    if (!a || !a->isActiveAndEnabled()) return;
    engine::NavMeshPath path;
    // The rebuilt path is marked complete whatever status CalculatePath gave it; if the agent
    // refuses it, the agent searches for its own way to `destination`.
    path.status = engine::NavMeshPathStatus::PathComplete;
    path.corners = corners;
    if (!a->SetPath(path)) a->SetDestination(destination);
}
// `hit` is written only on success, so a caller may preload it with a fallback.
bool SamplePosition(const engine::Vec3& point, float maxDistance, engine::Vec3& hit) {
    engine::NavMeshHit h;
    if (!engine::NavMesh::SamplePosition(point, &h, maxDistance)) return false;
    hit = h.position;
    return true;
}

} // namespace Morvane::agents
