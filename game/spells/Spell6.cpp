/*
 * Fires a row of projectiles on a countdown that Update runs and Fire either restarts or ends.
 * With the default values the shots fall at about 0.35, 0.85 and 1.35 s, and the third destroys
 * the spell.
 */
#include "game/spells/Spell6.h"

#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Effects.h"
#include "game/services/GameServices.h"
#include "game/spells/Projectiles.h"

namespace Morvane {

void Spell6::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_timerAttackFX", _timerAttackFX);
    v.Field("_prefabProjectiles", _prefabProjectiles);
    v.Field("_nbProjectiles", _nbProjectiles);
    v.Field("_muzzleFlash", _muzzleFlash);
}

void Spell6::Awake() {
    Spell::Awake();
    if (transform()->childCount() > 0)
        _muzzleFlash = transform()->GetChild(0)->gameObject()->GetComponent<engine::ParticleSystem>();
}

void Spell6::Update() {
    Spell::Update();
    // After the last shot the timer stays at or below zero, so this check also stops further
    // shots.
    if (_timerAttackFX <= 0) return;
    _timerAttackFX -= engine::Time::deltaTime();
    if (_timerAttackFX <= 0) Fire();
}

void Spell6::Fire() {
    if (_muzzleFlash) _muzzleFlash->Play();
    engine::GameObject* shot = engine::InstantiateTemplate(_prefabProjectiles.path);
    services::PlayEffect("ExplosionChargeup2", 1.f, engine::Random::Range(0.9f, 1.1f), "", 0.03f);
    if (shot) {
        shot->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
        if (auto* projectile = shot->GetComponent<BaseProjectile>()) projectile->SetDamage(currentDamage);
    }
    // A shot counts even when its template gave no object, so the volley still ends. A starting
    // count of zero or less fires once.
    if (--_nbProjectiles <= 0)
        engine::Destroy(gameObject());
    else
        _timerAttackFX = SHOT_INTERVAL;
}

} // namespace Morvane
