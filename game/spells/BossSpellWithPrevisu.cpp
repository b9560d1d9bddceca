/*
 * Holds an attack back behind a ground marker: Start prepares the marker, Update counts the
 * preview down, and after that each frame goes to the derived attack through StartSpell and
 * UpdateSpell. The marker's fill and the countdown both use _timerPrevisu, so the warning and the
 * blow stay in step. The meteorite uses UpdateSpell to fall, and its first ground contact deals
 * the damage, releases the effect and ends the spell.
 */
#include "game/spells/BossSpellWithPrevisu.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderComponents.h"
#include "game/combat/Player.h"
#include "game/spells/SpellPlacement.h"

namespace Morvane {

// ---- preview, then strike ----

void BossSpellWithPrevisu::Describe(engine::FieldVisitor& v) {
    Spell::Describe(v);
    v.Field("_timerPrevisu", _timerPrevisu);
    v.Field("_previsu", _previsu);
    v.Field("_unParentPrevisu", _unParentPrevisu);
    v.Field("_firstTime", _firstTime);
}

void BossSpellWithPrevisu::Start() {
    MVBehaviour::Start(); // not Spell::Start: no start sounds
    if (!_previsu) return;
    engine::Transform* marker = _previsu->transform();
    engine::Vec3 p = marker->position();
    p.y = PREVISU_HEIGHT;
    marker->SetPosition(p);
    // A warning zone fills up over the preview: full when the blow lands.
    if (auto* zone = _previsu->GetComponentInChildren<engine::GroundDecal>()) zone->fillTime = _timerPrevisu;
    if (_unParentPrevisu) spells::LeaveAtSpot(marker);
}

// The frame that takes the timer to zero still returns, so the strike begins one frame later: with
// 1 s left and 0.25 s frames, four frames count down and the fifth runs StartSpell, then
// UpdateSpell.
void BossSpellWithPrevisu::Update() {
    Spell::Update();
    if (_timerPrevisu > 0) {
        _timerPrevisu -= engine::Time::deltaTime();
        return;
    }
    if (_firstTime) {
        StartSpell();
        _firstTime = false;
    }
    UpdateSpell();
}

void BossSpellWithPrevisu::DestroyPrevisu() {
    if (_previsu) engine::Destroy(_previsu.get());
}

// ---- meteorite ----

void MeteoriteProjectile::Describe(engine::FieldVisitor& v) {
    BossSpellWithPrevisu::Describe(v);
    v.Field("_rb", _rb);
    v.Field("_particle", _particle);
}

void MeteoriteProjectile::Awake() {
    transform()->SetParent(nullptr, true);
    BossSpellWithPrevisu::Awake();
    _particle = gameObject()->GetComponentInChildren<engine::ParticleSystem>(true);
}

void MeteoriteProjectile::UpdateSpell() {
    engine::Transform* t = transform();
    engine::Vec3 p = t->position();
    p.y -= FALL_SPEED * engine::Time::deltaTime();
    t->SetPosition(p);
}

void MeteoriteProjectile::OnTriggerEnter(engine::Collider& other) {
    // The meteor can touch a second ground collider before its removal takes effect; _landed keeps
    // that from dealing the impact twice.
    if (_landed || !other.gameObject()->CompareTag(GROUND_TAG)) return;
    _landed = true;
    for (engine::Collider* c : engine::Physics::OverlapSphere(transform()->position(), IMPACT_RADIUS))
        if (auto* p = c->gameObject()->GetComponent<Player>()) p->TakeDamage(IMPACT_DAMAGE);
    if (_particle) {
        engine::GameObject* fx = _particle->gameObject();
        // The effect has to leave the meteor first, or it would vanish with it. When both sit on
        // one object there is nothing to detach.
        if (fx != gameObject()) {
            fx->transform()->SetParent(nullptr, true);
            engine::Destroy(fx, IMPACT_EFFECT_LIFETIME);
        }
        _particle->Play();
    }
    engine::Destroy(gameObject());
}

void MeteoriteProjectile::OnDestroyNotQuitting() {
    BossSpellWithPrevisu::OnDestroyNotQuitting();
    // A detached marker is no longer a child of the meteor and would otherwise stay on the ground
    // after it.
    DestroyPrevisu();
}

} // namespace Morvane
