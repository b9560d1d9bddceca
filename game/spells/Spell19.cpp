/*
 * Drains targets that stay inside the spell's trigger volume, each on its own countdown.
 * OnTriggerStay lists a target when it first meets it, counts its entry down on later calls and
 * lets Drain do the damage, the burst and the healing. `_listTarget` and `_listTargetTimer` are
 * matched by index, so they must grow together; entries are not removed.
 */
#include "game/spells/Spell19.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/spells/SpellEffects.h"
#include "game/spells/SpellPlacement.h"

namespace Morvane {

void Spell19::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_prefabExplosion", _prefabExplosion);
    v.Field("_listTarget", _listTarget);
    v.Field("_listTargetTimer", _listTargetTimer);
}

void Spell19::Start() {
    MVBehaviour::Start(); // not Spell::Start: this spell plays no start sounds
    spells::PutOnModel(transform());
    engine::Destroy(gameObject(), LIFETIME);
}

void Spell19::OnTriggerStay(engine::Collider& other) {
    if (isEnemySpell) return; // never against the caster's own side
    engine::GameObject* go = other.gameObject();
    bool listed = false;
    // Every collider of a listed target counts its entry down: two colliders inside drain twice as often.
    for (size_t i = 0; i < _listTarget.size(); ++i) {
        if (_listTarget[i].get() != go) continue;
        listed = true;
        _listTargetTimer[i] -= engine::Time::deltaTime();
        if (_listTargetTimer[i] > 0) continue;
        Drain(go);
        // The countdown restarts at the full 0.3 s and drops any overshoot: with 0.04 s steps a
        // drain comes on every eighth step, 0.32 s apart.
        _listTargetTimer[i] = DRAIN_INTERVAL;
    }
    if (listed) return;
    if (go->GetComponent<EnemyDino>() || links::FindBoss(go)) {
        _listTarget.emplace_back(go);
        // Zero makes the target's next contact step drain it at once.
        _listTargetTimer.push_back(0);
    }
}

void Spell19::Drain(engine::GameObject* target) {
    if (auto* dino = target->GetComponent<EnemyDino>())
        dino->TakeDamage(currentDamage);
    else if (engine::Component* boss = links::FindBoss(target))
        links::DamageBoss(boss, currentDamage);
    spells::SpawnEffectInLevel(_prefabExplosion, target->transform()->position());
    if (Player* p = PLAYER.get()) p->TakeDamage(-HEAL_PER_DRAIN);
}

} // namespace Morvane
