/*
 * Moves projectiles forward every frame and turns trigger contacts into damage for the side
 * opposite the shooter, chosen by _isFromEnemy. The exploding kind adds a tween to a point ahead,
 * whose completion sets off a blast around the spot reached. Direct hits and the blast have
 * separate damage values, and the blast looks only for enemy dinosaurs and bosses.
 */
#include "game/spells/Projectiles.h"

#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/combat/Boss.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/spells/SpellPlacement.h"

namespace Morvane {

void BaseProjectile::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_damage", _damage);
    v.Field("_speed", _speed);
    v.Field("_destroyOnImpact", _destroyOnImpact);
    v.Field("_isFromEnemy", _isFromEnemy);
}

void BaseProjectile::Awake() {
    MVBehaviour::Awake();
    engine::Destroy(gameObject(), LIFETIME);
}

void BaseProjectile::Update() {
    MVBehaviour::Update();
    Fly();
}

void BaseProjectile::Fly() {
    engine::Transform* t = transform();
    // The step scales with frame time, so the speed is in units per second: at _speed 20, a 0.05 s
    // frame moves it 1 unit.
    t->SetPosition(t->position() + t->forward() * engine::Time::deltaTime() * _speed);
}

void BaseProjectile::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* go = other.gameObject();
    if (_isFromEnemy) {
        Player* p = go->GetComponent<Player>();
        if (!p) return;
        p->TakeDamage(_damage);
    } else if (auto* dino = go->GetComponent<EnemyDino>()) {
        dino->TakeDamage(_damage);
    } else if (auto* boss = go->GetComponent<Boss>()) {
        boss->TakeDamage(_damage);
    } else {
        // Anything that is not a target returns before the removal below, so such contacts never
        // use up the projectile. With _destroyOnImpact off it flies on after a hit and can hurt
        // further targets until its lifetime ends.
        return;
    }
    if (_destroyOnImpact) engine::Destroy(gameObject(), IMPACT_DELAY);
}

void ExploProjectile::Describe(engine::FieldVisitor& v) {
    BaseProjectile::Describe(v);
    v.Field("_distance", _distance);
    v.Field("_delayExplosion", _delayExplosion);
    v.Field("_radius", _radius);
    v.Field("_damageExplosion", _damageExplosion);
}

void ExploProjectile::Start() {
    BaseProjectile::Start();
    engine::Transform* t = transform();
    // The end point is fixed once at the start: from (0, 1, 0) facing +z with a _distance of 8 it
    // is (0, 1, 8), whatever way the projectile turns later.
    const engine::Vec3 to = t->position() + t->forward() * _distance;
    engine::tween::Move(t, to, _delayExplosion).OnComplete([this] { Explode(); });
}

void ExploProjectile::Explode() {
    _exploded = true;
    const float damage = float(_damageExplosion);
    for (engine::Collider* c : engine::Physics::OverlapSphere(transform()->position(), _radius)) {
        engine::GameObject* go = c->gameObject();
        if (auto* dino = go->GetComponent<EnemyDino>()) dino->TakeDamage(damage);
        if (auto* boss = go->GetComponent<Boss>()) boss->TakeDamage(damage);
    }
    if (engine::Transform* blast = transform()->Find(BLAST_CHILD))
        spells::PlayAllParticles(blast->gameObject());
    // The blast particles sit on a child, so the projectile has to stay for AFTER_EXPLOSION or
    // they would be cut off with it.
    engine::Destroy(gameObject(), AFTER_EXPLOSION);
}

} // namespace Morvane
