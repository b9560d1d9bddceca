#pragma once
// Projectiles: objects that fly on their own once a spell has launched them and hurt what
// they touch. A projectile belongs to one side for good (set in its template): an enemy
// projectile hurts only the user's dinosaur, a projectile of the user's side only enemy
// dinosaurs and bosses. Everything else it touches is ignored and does not stop it; only
// its 10-second limit does.
#include "engine/core/Fields.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

// Flies straight ahead along its own forward direction.
class BaseProjectile : public MVBehaviour {
public:
    DINO_COMPONENT(BaseProjectile, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float LIFETIME = 10.f;
    // A hit ends the projectile this much later; it keeps flying meanwhile.
    static constexpr float IMPACT_DELAY = 0.1f;

    float Damage() const { return _damage; }
    void SetDamage(float damage) { _damage = damage; }
    bool IsFromEnemy() const { return _isFromEnemy; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    // One frame of flight.
    virtual void Fly();

    float _damage = 35;
    float _speed = 30;
    bool _destroyOnImpact = true;
    bool _isFromEnemy = false;
};

// The fire ball: a straight projectile by another name.
class FireBallProjectile final : public BaseProjectile {
public:
    DINO_COMPONENT(FireBallProjectile, BaseProjectile)
};

// Glides `_distance` ahead over `_delayExplosion` seconds, then explodes: every collider of
// an enemy dinosaur or a boss within `_radius` takes `_damageExplosion`.
class ExploProjectile final : public BaseProjectile {
public:
    DINO_COMPONENT(ExploProjectile, BaseProjectile)
    void Describe(engine::FieldVisitor& v) override;

    // An exploded projectile lingers this long for its effect.
    static constexpr float AFTER_EXPLOSION = 3.f;
    // The child whose particle effects show the explosion.
    static constexpr const char* BLAST_CHILD = "Blast";

    void Start() override;
    void Explode();

    bool HasExploded() const { return _exploded; }

protected:
    void Fly() override {}

private:
    float _distance = 5;
    float _delayExplosion = 3;
    float _radius = 5;
    int _damageExplosion = 200;
    bool _exploded = false;
};

} // namespace Morvane
