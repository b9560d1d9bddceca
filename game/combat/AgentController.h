#pragma once
// AgentController: a helper for objects with a navigation agent. It snaps its object onto the
// navigation mesh when it first runs and remembers the agent's speed, and offers path
// requests that survive destinations off the mesh, a rate-limited GoTo, temporary speed
// changes that restore themselves, and a scaling of the agent's radius.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class AgentController final : public MVBehaviour {
public:
    DINO_COMPONENT(AgentController, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    engine::Component* Agent() const { return _navMeshAgent.get(); }
    float GetSpeed() const;
    void SetRange(float rangeMultiplier);
    void SetSpeed(float newSpeed, bool setAsInitialSpeed, float duration);
    void ResetSpeed();
    void TpOnSurface();
    void GoTo(engine::Vec3 target, bool resetSpeed, float coolDown);
    void Disable();
    void SetDestination(engine::Vec3 destination);
    // The nearest mesh point, doubling the search radius up to past 20; zero when none.
    engine::Vec3 FindClosestNavPoint(engine::Vec3 destination, float distance);

    float InitialSpeed() const { return _initialSpeed; }
    float CoolDownLeft() const { return _cooldown; }

private:
    engine::Ref<engine::Component> _navMeshAgent;
    float _initialSpeed = 0;
    float _cooldown = 0;
};

} // namespace Morvane
