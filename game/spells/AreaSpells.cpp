#include "game/spells/AreaSpells.h"

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/IADino.h"
#include "game/services/GameServices.h"
#include "game/spells/SpellPlacement.h"

namespace Morvane {

// The first match wins, in the order human, dino, boss, so an object is damaged once per call.
// False means it belongs to none of these and nothing happened.
bool HitEnemySide(engine::GameObject* go, float damage) {
    if (auto* human = links::FindHuman(go)) {
        links::DamageHuman(human, damage);
        return true;
    }
    if (auto* dino = go->GetComponent<EnemyDino>()) {
        dino->TakeDamage(damage);
        return true;
    }
    if (auto* boss = links::FindBoss(go)) {
        links::DamageBoss(boss, damage);
        return true;
    }
    return false;
}

// ---- collect then strike ----

void CollectStrikeSpell::DescribeTimer(engine::FieldVisitor& v) {
    v.Field("_timerAttackFX", _timerAttackFX);
}

void CollectStrikeSpell::DescribeTargets(engine::FieldVisitor& v) {
    v.Field("_listTargetHuman", _listTargetHuman);
    v.Field("_listTargetDino", _listTargetDino);
    v.Field("_bossTarget", _bossTarget);
}

// The timer and target fields are described by separate methods so that a subclass can place its
// own fields between them, as Spell15 does.
void CollectStrikeSpell::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    DescribeTimer(v);
    DescribeTargets(v);
}

void CollectStrikeSpell::Awake() {
    Spell::Awake();
    if (GetPlacement() == Placement::LeftAtSpot) spells::LeaveAtSpot(transform());
    engine::Destroy(gameObject(), Lifetime());
}

// Entering does no damage; the target is only remembered until Strike.
void CollectStrikeSpell::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.gameObject();
    if (auto* human = links::FindHuman(go))
        _listTargetHuman.emplace_back(human);
    else if (auto* dino = go->GetComponent<EnemyDino>())
        _listTargetDino.emplace_back(dino);
    else if (auto* boss = links::FindBoss(go))
        _bossTarget = boss;
}

void CollectStrikeSpell::Update() {
    Spell::Update();
    // Zero or less means no strike is pending, which is how a spell that does not rearm stays
    // quiet after its single strike.
    if (_timerAttackFX <= 0) return;
    _timerAttackFX -= engine::Time::deltaTime();
    if (_timerAttackFX > 0) return;
    Strike();
    // The full interval is set again and any overshoot is dropped: a timer that ended at -0.02
    // does not shorten the next wait.
    if (Rearm() > 0) _timerAttackFX = Rearm();
}

void CollectStrikeSpell::Strike() {
    PlayStrikeEffect();
    // Copies: a strike may kill, and a kill may run code that touches these lists' owners.
    auto humans = _listTargetHuman;
    for (auto& h : humans) {
        if (!h) continue;
        Landed(h->gameObject());
        links::DamageHuman(h.get(), currentDamage);
    }
    auto dinos = _listTargetDino;
    for (auto& d : dinos) {
        if (!d) continue;
        Landed(d->gameObject());
        d->TakeDamage(currentDamage);
        if (d) AfterDinoStruck(*d);
    }
    if (_bossTarget) {
        Landed(_bossTarget->gameObject());
        links::DamageBoss(_bossTarget.get(), currentDamage);
        if (_bossTarget) AfterBossStruck(*_bossTarget);
    }
}

void Spell1::PlayStrikeEffect() {
    spells::PlayAllParticles(gameObject());
}

void Spell2::Awake() {
    CollectStrikeSpell::Awake();
    // The sound comes half a second after the spell appears, with a random pitch between 0.8 and
    // 1.2. Keying it by instance gives each spell its own throttle.
    InvokeCallback(0.5f, [this] {
        if (soundEffectPlay.empty()) return;
        services::PlayEffect(ClipName(soundEffectPlay[0]), 1.f, engine::Random::Range(0.8f, 1.2f),
                             std::to_string(GetInstanceID()), 0.03f);
    });
}

void Spell4::PlayStrikeEffect() {
    spells::PlayFirstParticles(gameObject());
}

void Spell7::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    DescribeTimer(v);
    DescribeTargets(v);
    v.Field("_particles", _particles);
}

void Spell7::Awake() {
    CollectStrikeSpell::Awake();
    // The caster is the spell's parent, and the jump ends at the position it started from. Without
    // a parent nothing jumps.
    if (engine::Transform* caster = transform()->parent())
        engine::tween::Jump(caster, caster->position(), 7.f, 1, 0.5f);
}

void Spell7::PlayStrikeEffect() {
    for (auto& ps : _particles)
        if (ps) ps->Play();
}

void Spell13::PlayStrikeEffect() {
    spells::PlayFirstParticles(gameObject());
}

void Spell13::AfterDinoStruck(IADino& dino) {
    engine::Transform* t = dino.transform();
    engine::Ref<engine::Transform> ref(t);
    // Shrinks the dino to half size in 0.5 s, then doubles whatever scale it has by then over 1.5
    // s: 1.2 goes to 0.6 and back to 1.2. The Ref covers a dino destroyed before the first tween
    // completes.
    engine::tween::Scale(t, t->localScale() * 0.5f, 0.5f).OnComplete([ref] {
        if (ref) engine::tween::Scale(ref.get(), ref->localScale() * 2.f, 1.5f);
    });
}

void Spell15::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    DescribeTimer(v);
    v.Field("TickNumber", TickNumber);
    v.Field("PoisonDamage", PoisonDamage);
    DescribeTargets(v);
}

void Spell15::PlayStrikeEffect() {
    spells::PlayFirstParticles(gameObject());
}

// Comes on top of the strike's own damage, which has already been dealt.
void Spell15::AfterDinoStruck(IADino& dino) {
    dino.TakeDamageOverTime(PoisonDamage, TickNumber);
}

void Spell15::AfterBossStruck(engine::Component& boss) {
    links::DamageBossOverTime(&boss, PoisonDamage, TickNumber);
}

// ---- contact ----

void Spell9::Awake() {
    Spell::Awake();
    spells::PutOnModel(transform());
    engine::Destroy(gameObject(), 1.f);
}

void Spell9::OnTriggerEnter(engine::Collider& other) {
    engine::Ref<engine::GameObject> target(other.gameObject());
    if (HitEnemySide(target.get(), currentDamage)) Landed(target.get());
}

void Spell11::Describe(engine::FieldVisitor& v) {
    Spell9::Describe(v);
    v.Field("_featherExplosion", _featherExplosion);
    v.Field("_timer", _timer);
}

void Spell11::Update() {
    Spell9::Update();
    _timer += engine::Time::deltaTime();
    if (_timer < 0.1f) return;
    // Subtracting keeps the remainder, so the average rate holds at uneven frame times. At most
    // one burst leaves per frame: after a 0.25 s frame, 0.15 remains and the next frame bursts
    // again.
    _timer -= 0.1f;
    if (!_featherExplosion) return;
    engine::Transform* src = _featherExplosion->transform();
    engine::GameObject* copy =
        engine::Clone(_featherExplosion.get(), src->position(), src->rotation(), nullptr);
    if (!copy) return;
    // Activated before its particles are started, since the copied source object may be inactive.
    copy->SetActive(true);
    spells::PlayFirstParticles(copy);
    // The burst outlives the spell that left it; it clears itself once its particles are gone.
    engine::Destroy(copy, 1.5f);
}

// ---- rapid hits ----

void Spell14::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_previoustarget", _previoustarget);
    v.Field("_previoustargettimer", _previoustargettimer);
    v.Field("_bossTarget", _bossTarget);
    v.Field("_timerBossTarget", _timerBossTarget);
}

void Spell14::Awake() {
    Spell::Awake();
    engine::Destroy(gameObject(), 0.85f);
}

void Spell14::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.gameObject();
    if (auto* human = links::FindHuman(go)) {
        Landed(go);
        links::DamageHuman(human, currentDamage);
    } else if (auto* dino = go->GetComponent<EnemyDino>()) {
        engine::Ref<EnemyDino> ref(dino);
        Landed(go);
        dino->TakeDamage(currentDamage);
        _previoustarget.push_back(ref);
        _previoustargettimer.push_back(0.1f);
    } else if (auto* boss = links::FindBoss(go)) {
        _bossTarget = boss;
    }
}

void Spell14::Update() {
    Spell::Update();
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < _previoustarget.size(); ++i) {
        _previoustargettimer[i] -= dt;
        if (_previoustargettimer[i] > 0) continue;
        if (auto* d = _previoustarget[i].get()) {
            Landed(d->gameObject());
            d->TakeDamage(currentDamage);
        }
        _previoustargettimer[i] = 0.1f;
    }
    if (!_bossTarget) return;
    _timerBossTarget -= dt;
    if (_timerBossTarget > 0) return;
    Landed(_bossTarget->gameObject());
    links::DamageBoss(_bossTarget.get(), currentDamage);
    _timerBossTarget = 0.1f;
}

void Spell14::OnTriggerExit(engine::Collider& other) {
    engine::GameObject* go = other.gameObject();
    if (auto* dino = go->GetComponent<EnemyDino>()) {
        for (size_t i = 0; i < _previoustarget.size(); ++i) {
            if (_previoustarget[i].get() != dino) continue;
            // Both entries go at the same index to keep the vectors aligned. The loop then stops,
            // as the later indices have shifted.
            _previoustarget.erase(_previoustarget.begin() + long(i));
            _previoustargettimer.erase(_previoustargettimer.begin() + long(i));
            break;
        }
    } else if (links::FindBoss(go)) {
        _bossTarget = nullptr;
    }
}

// ---- burning ----

void Spell8::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_isInfinite", _isInfinite);
    v.Field("_duration", _duration);
}

void Spell8::Awake() {
    Spell::Awake();
    // An infinite one is neither moved onto the model nor given an end, so it lasts until
    // something else removes it.
    if (!_isInfinite) {
        spells::PutOnModel(transform());
        engine::Destroy(gameObject(), _duration);
    }
    // Only an infinite spell with no damage set falls back to 3; a finite one keeps its 0.
    if (_isInfinite && currentDamage == 0) currentDamage = 3;
}

// The damage is per callback and not scaled by time: at 3, ten callbacks inside the fire cost 30.
void Spell8::OnTriggerStay(engine::Collider& other) {
    HitEnemySide(other.gameObject(), currentDamage);
}

} // namespace Morvane
