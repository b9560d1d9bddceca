/*
 * Every frame Update checks how far the human still has to walk and, once it is nearly there,
 * draws a new random destination on the navigation mesh. Damage is independent of the walk: it
 * lowers the health and, at the threshold, plays the death sounds, leaves the effect and destroys
 * the object.
 */
#include "game/combat/EnemyHuman.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/combat/ActorSound.h"

namespace Morvane {

void EnemyHuman::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_hp", _hp);
    v.Field("_deathFeedback", _deathFeedback);
    v.Field("_agent", _agent);
}

void EnemyHuman::Awake() {
    MVBehaviour::Awake();
    _agent = gameObject()->GetComponent<engine::NavMeshAgent>();
}

void EnemyHuman::Update() {
    MVBehaviour::Update();
    Wander();
}

void EnemyHuman::Wander() {
    engine::NavMeshAgent* a = agent();
    if (!a || !a->isActiveAndEnabled() || a->remainingDistance() >= NEW_DESTINATION_BELOW) return;
    for (int i = 0; i < WANDER_MAX_DRAWS; ++i) {
        engine::Vec3 draw(engine::Random::Range(WANDER_MIN_X, WANDER_MAX_X), 0,
                          engine::Random::Range(WANDER_MIN_Z, WANDER_MAX_Z));
        engine::NavMeshHit hit;
        // Draws are made at height 0 and moved to the nearest mesh point within the sample radius,
        // so the destination can lie outside the box. A draw with no mesh in reach is simply
        // repeated.
        if (!engine::NavMesh::SamplePosition(draw, &hit, WANDER_SAMPLE_RADIUS)) continue;
        a->SetDestination(hit.position);
        return;
    }
}

void EnemyHuman::TakeDamage(float number) {
    _hp -= number;
    // From 20 health, a hit of 5 leaves 15 and ends here.
    if (_hp > HP_EPSILON) return; // a hit that does not kill is silent
    Die();
}

void EnemyHuman::Die() {
    PlayActorSound({.song = RandomClip("Punch", 3), .pitch = engine::Random::Range(0.8f, 1.2f)});
    PlayActorSound({.song = RandomClip("DeathMan", 10), .pitch = engine::Random::Range(0.8f, 1.2f)});
    if (!_deathFeedback.empty()) {
        engine::Vec3 at = transform()->position();
        // The effect is created on its own and then moved to the human's position, so it outlives
        // the object destroyed below.
        if (engine::GameObject* fx = engine::InstantiateTemplate(_deathFeedback.path))
            fx->transform()->SetPosition(at);
    }
    engine::Destroy(gameObject());
}

void HumanAnimation::SoundFootstep() {
    PlayActorSound({.song = RandomClip("Footstep_Grass", 4),
                    .volume = FOOTSTEP_VOLUME,
                    .pitch = engine::Random::Range(0.8f, 1.2f),
                    .key = std::to_string(GetInstanceID()),
                    .spacialParent = transform(),
                    .spacialMaxDistance = FOOTSTEP_RANGE});
}

} // namespace Morvane
