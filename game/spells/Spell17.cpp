#include "game/spells/Spell17.h"

#include "engine/anim/Animator.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/spells/SpellEffects.h"

namespace Morvane {

namespace {

// What a lifted dinosaur needs at its landing. Every part may be gone by then: the
// dinosaur may have died in the air (its behaviour and agent are removed at death).
struct Lifted {
    engine::Ref<engine::Transform> body;
    engine::Ref<IADino> behaviour;
    engine::Ref<engine::Component> agent;
    engine::Ref<engine::Animator> animator;
    engine::AssetPath groundExplo;
    float damage = 0;

    void Freeze(bool frozen) const {
        if (agent) agent->SetEnabled(!frozen);
        if (behaviour) behaviour->SetEnabled(!frozen);
        if (animator) animator->SetEnabled(!frozen);
    }
    void Land() const {
        Freeze(false);
        spells::SpawnEffect(groundExplo, body->position());
        if (behaviour) behaviour->TakeDamage(damage);
    }
};

} // namespace

void Spell17::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_prefabTornado", _prefabTornado);
    v.Field("_prefabGroundExplo", _prefabGroundExplo);
}

void Spell17::Start() {
    MVBehaviour::Start(); // not Spell::Start: this spell plays no start sounds
    for (engine::Collider* c : engine::Physics::OverlapSphere(transform()->position(), RADIUS))
        if (c) Handle(*c);
    engine::Destroy(gameObject(), LIFETIME);
}

void Spell17::Handle(engine::Collider& collider) {
    if (isEnemySpell) return; // never against the caster's own side
    engine::GameObject* go = collider.gameObject();
    if (engine::Component* boss = links::FindBoss(go)) {
        links::DamageBoss(boss, currentDamage * BOSS_DAMAGE_MUL);
        return;
    }
    if (auto* dino = go->GetComponent<EnemyDino>()) Lift(*dino);
}

void Spell17::Lift(IADino& dino) {
    engine::Transform* body = dino.transform();
    Lifted lifted{body,
                  &dino,
                  dino.agent(),
                  dino.gameObject()->GetComponentInChildren<engine::Animator>(),
                  _prefabGroundExplo,
                  currentDamage};
    lifted.Freeze(true);
    spells::SpawnEffect(_prefabTornado, body->position(), nullptr, TORNADO_LIFETIME);
    // The tweens belong to the dinosaur's transform: they outlive the spell and die with the body.
    engine::tween::MoveY(body, body->position().y + LIFT_HEIGHT, LIFT_TIME).OnComplete([lifted] {
        if (!lifted.body) return;
        engine::Transform* t = lifted.body.get();
        engine::tween::MoveY(t, t->position().y - LIFT_HEIGHT, SLAM_TIME).OnComplete([lifted] {
            if (lifted.body) lifted.Land();
        });
    });
}

} // namespace Morvane
