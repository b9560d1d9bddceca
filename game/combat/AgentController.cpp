/*
 * Steers an actor over the navigation mesh through the agent found on its object in Awake. Start
 * places the actor on the mesh and records the agent's speed as the one to return to. GoTo is the
 * usual entry for movement: it enables the agent, applies the cooldown and leaves the path to
 * SetDestination, which picks a fallback when the target can't be fully reached.
 */
#include "game/combat/AgentController.h"

#include <vector>

#include "engine/core/Time.h"
#include "game/combat/AgentOps.h"
#include "game/services/GameServices.h"

namespace Morvane {

void AgentController::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_initialSpeed", _initialSpeed);
    v.Field("_cooldown", _cooldown);
}

void AgentController::Awake() {
    MVBehaviour::Awake();
    _navMeshAgent = agents::Find(gameObject());
}

void AgentController::Start() {
    MVBehaviour::Start();
    TpOnSurface();
    _initialSpeed = GetSpeed();
}

void AgentController::Update() {
    MVBehaviour::Update();
    // The cooldown stands still while an advertisement covers the screen.
    if (services::IsAdOnScreen()) return;
    if (_cooldown > 0) _cooldown -= engine::Time::deltaTime();
}

float AgentController::GetSpeed() const {
    return agents::Speed(Agent());
}

void AgentController::SetRange(float rangeMultiplier) {
    // Scales the current radius, so calls add up: a multiplier of 2 used twice gives four times
    // the radius.
    agents::SetRadius(Agent(), agents::Radius(Agent()) * rangeMultiplier);
}

// A positive duration makes the change temporary: at speed 3, a call with 5 for two seconds sets 5
// and then puts 3 back. Zero or less keeps the new speed.
void AgentController::SetSpeed(float newSpeed, bool setAsInitialSpeed, float duration) {
    const float previous = GetSpeed();
    agents::SetSpeed(Agent(), newSpeed);
    if (setAsInitialSpeed) _initialSpeed = newSpeed;
    if (duration <= 0) return;
    InvokeCallback(duration, [this, previous, setAsInitialSpeed] {
        agents::SetSpeed(Agent(), previous);
        if (setAsInitialSpeed) _initialSpeed = previous;
    });
}

void AgentController::ResetSpeed() {
    agents::SetSpeed(Agent(), _initialSpeed);
}

void AgentController::TpOnSurface() {
    transform()->SetPosition(FindClosestNavPoint(transform()->position(), 0.3f));
}

void AgentController::GoTo(engine::Vec3 target, bool resetSpeed, float coolDown) {
    agents::SetEnabled(Agent(), true);
    if (resetSpeed) agents::SetSpeed(Agent(), _initialSpeed);
    // A refused call has still enabled the agent and reset its speed. A cooldown of 0 gets past
    // the wait and clears what was left of it.
    if (coolDown != 0 && _cooldown > 0) return;
    _cooldown = coolDown;
    SetDestination(target);
}

void AgentController::Disable() {
    agents::SetEnabled(Agent(), false);
}

void AgentController::SetDestination(engine::Vec3 destination) {
    engine::Component* agent = Agent();
    agents::ResetPath(agent);
    std::vector<engine::Vec3> corners;
    switch (agents::CalculatePath(agent, destination, corners)) {
    case agents::PathStatus::Complete:
        agents::FollowPath(agent, destination, corners);
        return;
    case agents::PathStatus::Partial:
        // The last corner is the furthest point the partial path reaches, so the actor goes as
        // near as it can.
        if (!corners.empty()) agents::SetDestination(agent, corners.back());
        return;
    case agents::PathStatus::Invalid:
        return;
    case agents::PathStatus::Failed: {
        const engine::Vec3 closest = FindClosestNavPoint(destination, 0.1f);
        // The zero vector is the search's sign for nothing found, so it is not used as a
        // destination.
        if (closest != engine::Vec3(0)) agents::SetDestination(agent, closest);
        return;
    }
    }
}

engine::Vec3 AgentController::FindClosestNavPoint(engine::Vec3 destination, float distance) {
    // Radii double from `distance` until one finds the mesh or passes 20 (a loop rather than
    // recursion; the radii tried are the same).
    for (;;) {
        engine::Vec3 hit;
        if (agents::SamplePosition(destination, distance, hit)) return hit;
        // The limit is tested after the attempt: from 0.3 the radii run up to 19.2, then 38.4 is
        // still tried before giving up. A radius of zero or less would never grow past 20, so it
        // ends after one attempt.
        if (distance > 20 || distance <= 0) return engine::Vec3(0);
        distance *= 2;
    }
}

} // namespace Morvane
