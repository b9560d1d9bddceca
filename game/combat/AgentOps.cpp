#include "game/combat/AgentOps.h"

#include "engine/assets/Registry.h"

namespace Morvane::agents {

engine::Component* Find(engine::GameObject* go) { return engine::ComponentRegistry::FindOn(go, "NavMeshAgent"); }

float Speed(engine::Component*) { return 0; }
void SetSpeed(engine::Component*, float) {}
float Radius(engine::Component*) { return 0; }
void SetRadius(engine::Component*, float) {}
float RemainingDistance(engine::Component*) { return 0; }
void SetDestination(engine::Component*, const engine::Vec3&) {}
void ResetPath(engine::Component*) {}
void Warp(engine::Component* agent, const engine::Vec3& position) {
    if (agent) agent->transform()->SetPosition(position);
}
void SetEnabled(engine::Component* agent, bool on) {
    if (agent) agent->SetEnabled(on);
}
PathStatus CalculatePath(engine::Component*, const engine::Vec3&, std::vector<engine::Vec3>&) {
    return PathStatus::Failed;
}
void FollowPath(engine::Component*, const engine::Vec3&, const std::vector<engine::Vec3>&) {}
bool SamplePosition(const engine::Vec3&, float, engine::Vec3&) { return false; }

} // namespace Morvane::agents
