#include "game/spells/Spell3.h"

#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "game/spells/AreaSpells.h"

namespace Morvane {

void Spell3::Awake() {
    Spell::Awake();
    engine::Destroy(gameObject(), LIFETIME);
    StartCharge();
}

void Spell3::StartCharge() {
    engine::Transform* caster = transform()->parent();
    if (!caster) return;
    const engine::Vec3 from = caster->position();
    const engine::Vec3 ahead = caster->forward();
    engine::NavMeshHit hit;
    if (!engine::NavMesh::SamplePosition(from + ahead * FAR_AHEAD, &hit, SAMPLE_RADIUS) &&
        !engine::NavMesh::SamplePosition(from + ahead * NEAR_AHEAD, &hit, SAMPLE_RADIUS))
        return; // facing a wall: the spell only hurts by contact
    auto* agent = gameObject()->GetComponentInParent<engine::NavMeshAgent>();
    if (!agent) return;
    _agent = agent;
    agent->SetDestination(hit.position);
}

void Spell3::OnDestroy() {
    Spell::OnDestroy();
    // The charge ends where the caster stands now, not at the point it was running to.
    engine::Transform* caster = transform()->parent();
    if (_agent && caster) _agent->SetDestination(caster->position());
}

void Spell3::OnTriggerEnter(engine::Collider& other) {
    if (isEnemySpell) return; // never against the caster's own side
    engine::Ref<engine::GameObject> target(other.gameObject());
    if (HitEnemySide(target.get(), currentDamage)) Landed(target.get());
}

} // namespace Morvane
