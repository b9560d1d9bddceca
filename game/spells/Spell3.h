#pragma once
// Spell3, the charge: the caster runs at its own agent speed to the nearest walkable point
// far ahead of it (50 units, else 10), and stops where it stands when the spell ends after
// 1.5 s. On the way it hits every enemy it touches (humans too), once per contact.
#include "engine/core/Ref.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/spells/Spell.h"

namespace Morvane {

class Spell3 final : public Spell {
public:
    DINO_COMPONENT(Spell3, Spell)

    static constexpr float LIFETIME = 1.5f;
    // Where the charge aims: the far point first, the near one when the far one is off the mesh.
    static constexpr float FAR_AHEAD = 50.f;
    static constexpr float NEAR_AHEAD = 10.f;
    static constexpr float SAMPLE_RADIUS = 1.f;

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // The caster's agent when the charge started, or null (nothing walkable ahead).
    engine::NavMeshAgent* ChargingAgent() const { return _agent.get(); }

private:
    void StartCharge();

    engine::Ref<engine::NavMeshAgent> _agent;
};

} // namespace Morvane
