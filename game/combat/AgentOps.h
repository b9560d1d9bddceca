#pragma once
// The fighters' view of a navigation agent and of the navigation mesh, through one narrow
// set of calls. An agent is handled as the component it is (found by its type name), and
// every call on a missing agent does nothing, so fighters also work on a scene without a
// navigation mesh (menus, tests of their combat rules).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Morvane::agents {

enum class PathStatus { Failed, Complete, Partial, Invalid };

// The agent on `go` (not its children), or null.
engine::Component* Find(engine::GameObject* go);

float Speed(engine::Component* agent);
void SetSpeed(engine::Component* agent, float speed);
float Radius(engine::Component* agent);
void SetRadius(engine::Component* agent, float radius);
// Path length left to the destination; 0 when the agent has no path.
float RemainingDistance(engine::Component* agent);
void SetDestination(engine::Component* agent, const engine::Vec3& destination);
void ResetPath(engine::Component* agent);
void Warp(engine::Component* agent, const engine::Vec3& position);
void SetEnabled(engine::Component* agent, bool on);
// Computes a path without following it; `corners` receives its corner points.
PathStatus CalculatePath(engine::Component* agent, const engine::Vec3& destination,
                         std::vector<engine::Vec3>& corners);
// Follows a path computed by CalculatePath to `destination`.
void FollowPath(engine::Component* agent, const engine::Vec3& destination,
                const std::vector<engine::Vec3>& corners);

// The nearest point of the navigation mesh within `maxDistance` of `point`, over all areas.
bool SamplePosition(const engine::Vec3& point, float maxDistance, engine::Vec3& hit);

} // namespace Morvane::agents
