/*
 * Gathers targets on trigger entry and strikes them once when a countdown ends, or enlarges and
 * buffs a caster until the spell object is destroyed. For the melee strike, isEnemySpell picks
 * both the lists filled on entry and the side struck later, so it must be set before the first
 * contact and stay unchanged until the strike. The buff is undone in the destroy callback, which
 * therefore has to mirror what Awake did.
 */
#include "game/spells/EnemySpells.h"

#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/spells/SpellPlacement.h"

namespace Morvane {

// ---- melee strike ----

void SpellEnemy1::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_timerAttackFX", _timerAttackFX);
    v.Field("_listTargetHuman", _listTargetHuman);
    v.Field("_listTargetDino", _listTargetDino);
    v.Field("_bossTarget", _bossTarget);
    v.Field("_playerHit", _playerHit);
    v.Field("_alliesList", _alliesList);
}

void SpellEnemy1::Awake() {
    Spell::Awake();
    // The strike comes at 0.5 s by default, which leaves its particles about 0.9 s to play before
    // the object goes.
    engine::Destroy(gameObject(), 1.4f);
}

// There is no exit handler, so a target that touched the volume early is struck even if it has
// left by then. Entries after the strike are still listed but have no effect.
void SpellEnemy1::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.gameObject();
    if (isEnemySpell) {
        if (auto* p = go->GetComponent<Player>()) _playerHit = p;
        if (auto* ally = go->GetComponent<AllyDino>()) _alliesList.emplace_back(ally);
        return;
    }
    if (auto* human = links::FindHuman(go))
        _listTargetHuman.emplace_back(human);
    else if (auto* dino = go->GetComponent<EnemyDino>())
        _listTargetDino.emplace_back(dino);
    else if (auto* boss = links::FindBoss(go))
        _bossTarget = boss;
}

void SpellEnemy1::Update() {
    Spell::Update();
    if (_timerAttackFX <= 0) return;
    _timerAttackFX -= engine::Time::deltaTime();
    if (_timerAttackFX > 0) return;
    if (isEnemySpell)
        StrikeUserSide();
    else
        StrikeEnemySide();
}

void SpellEnemy1::StrikeUserSide() {
    if (_playerHit) {
        _playerHit->TakeDamage(currentDamage);
        spells::PlayFirstParticles(gameObject());
    }
    // The loop runs over a copy, so whatever the damage sets off cannot invalidate it by changing
    // the member list. References to allies that have gone since they entered are skipped.
    auto allies = _alliesList;
    for (auto& a : allies) {
        if (!a) continue;
        a->TakeDamage(currentDamage);
        spells::PlayFirstParticles(gameObject());
    }
}

void SpellEnemy1::StrikeEnemySide() {
    bool struck = false;
    auto humans = _listTargetHuman;
    for (auto& h : humans) {
        if (!h) continue;
        links::DamageHuman(h.get(), currentDamage);
        struck = true;
    }
    auto dinos = _listTargetDino;
    for (auto& d : dinos) {
        if (!d) continue;
        d->TakeDamage(currentDamage);
        struck = true;
    }
    if (_bossTarget) {
        links::DamageBoss(_bossTarget.get(), currentDamage);
        struck = true;
    }
    // Here the effect plays once for the whole strike, and not at all when no target was left to
    // hit; the user-side strike starts it again for each target.
    if (struck) spells::PlayFirstParticles(gameObject());
}

// ---- growth buff ----

void SpellEnemy2::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_duration", _duration);
}

void SpellEnemy2::Awake() {
    Spell::Awake();
    _parent = transform()->parent();
    if (_parent) engine::tween::Scale(_parent.get(), _parent->localScale() * 1.2f, 0.5f);
    SetCasterBuff(true);
    engine::Destroy(gameObject(), _duration);
}

void SpellEnemy2::OnDestroyNotQuitting() {
    Spell::OnDestroyNotQuitting();
    engine::World* world = gameObject()->world();
    if (!world || world->quitting()) return;
    // A caster going away with its spell needs no shrinking back.
    if (_parent && !_parent->gameObject()->IsDestroyRequested())
        engine::tween::Scale(_parent.get(), _parent->localScale() * 0.8333333f, 0.5f);
    SetCasterBuff(false);
}

void SpellEnemy2::SetCasterBuff(bool value) {
    if (auto* enemy = gameObject()->GetComponentInParent<EnemyDino>())
        enemy->SetIsBuffed(value);
    else if (auto* player = gameObject()->GetComponentInParent<Player>())
        player->SetIsBuffed(value);
}

} // namespace Morvane
