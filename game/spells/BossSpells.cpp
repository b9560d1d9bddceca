/*
 * Runs each boss attack as its own component, which starts the boss's animation and then acts on
 * its own timing. The marked attacks build on the preview countdown through StartSpell and
 * UpdateSpell, hatching uses one delayed callback, and the meteor rain counts salvos in Update.
 * The boss is looked up among the spell's parents at the moment of each trigger, so the spell must
 * still hang under it then; without a boss or animator the attack goes on unanimated.
 */
#include "game/spells/BossSpells.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "game/combat/Boss.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/Egg.h"
#include "game/combat/EnemyHuman.h"
#include "game/combat/Player.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"
#include "game/spells/Projectiles.h"
#include "game/spells/SpellPlacement.h"

namespace Morvane {

namespace {

void TriggerBossOf(const engine::GameObject* spell, const char* trigger) {
    Boss* boss = spell->GetComponentInParent<Boss>();
    if (boss && boss->animator) boss->animator->SetTrigger(trigger);
}

} // namespace

// ---- hatching ----

void SpellBoss1::Awake() {
    MVBehaviour::Awake();
    TriggerBossOf(gameObject(), "attack1");
    InvokeCallback(HATCH_DELAY, [this] { HatchEggs(); });
}

void SpellBoss1::HatchEggs() {
    Game* g = game();
    Map* map = g ? g->map.get() : nullptr;
    for (int i = 0; map && i < EGGS_PER_CAST; ++i) {
        auto& eggs = map->eggList;
        if (eggs.empty()) break;
        const size_t pick = size_t(engine::Random::Range(0, int(eggs.size())));
        engine::Ref<Egg> egg = eggs[pick];
        // The entry leaves the level's shared list before the egg opens, so a later pick cannot
        // land on it again. With two eggs left, both are taken and the third pass stops at the
        // empty check. An entry whose egg is already gone still uses up a pick.
        eggs.erase(eggs.begin() + std::ptrdiff_t(pick));
        if (egg) egg->OpenEgg();
    }
    engine::Destroy(gameObject());
}

// ---- marked ground strike ----

void SpellBoss2::Describe(engine::FieldVisitor& v) {
    BossSpellWithPrevisu::Describe(v);
    v.Field("_timerAttackFX", _timerAttackFX);
    v.Field("_damageEnemy", _damageEnemy);
    v.Field("_playerHit", _playerHit);
}

void SpellBoss2::Start() {
    BossSpellWithPrevisu::Start();
    engine::Transform* t = transform();
    engine::Vec3 p = t->position();
    p.y = 0;
    t->SetPosition(p);
    // The local height is written last and so decides: under an upright parent the spell ends
    // level with the parent's origin, and without a parent it stays at world height 0.
    engine::Vec3 local = t->localPosition();
    local.y = 0;
    t->SetLocalPosition(local);
    engine::Destroy(gameObject(), LIFETIME);
}

void SpellBoss2::OnTriggerEnter(engine::Collider& other) {
    if (auto* p = other.gameObject()->GetComponent<Player>()) _playerHit = p;
}

void SpellBoss2::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject()->GetComponent<Player>()) _playerHit = nullptr;
}

void SpellBoss2::StartSpell() {
    TriggerBossOf(gameObject(), "attack3");
}

void SpellBoss2::UpdateSpell() {
    // This runs every frame after the preview, so a spent timer must return here or the damage
    // would repeat. With the default 1 s preview the blow lands at about 1.5 s, inside the 3 s
    // LIFETIME.
    if (_timerAttackFX <= 0) return;
    _timerAttackFX -= engine::Time::deltaTime();
    if (_timerAttackFX > 0) return;
    if (_playerHit) _playerHit->TakeDamage(float(_damageEnemy));
    spells::PlayFirstParticles(gameObject());
    DestroyPrevisu();
}

void SpellBoss2::OnDestroyNotQuitting() {
    BossSpellWithPrevisu::OnDestroyNotQuitting();
    DestroyPrevisu();
}

// ---- meteor rain ----

void SpellBoss3::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_timer", _timer);
    v.Field("_prefabMeteor", _prefabMeteor);
    v.Field("_salveNumber", _salveNumber);
}

void SpellBoss3::Awake() {
    MVBehaviour::Awake();
    TriggerBoss();
}

void SpellBoss3::TriggerBoss() {
    TriggerBossOf(gameObject(), "attack2");
}

void SpellBoss3::Update() {
    MVBehaviour::Update();
    if (_timer > 0) {
        _timer -= engine::Time::deltaTime();
        return;
    }
    FireSalvo();
}

void SpellBoss3::FireSalvo() {
    const engine::Template* meteor = engine::Resources::LoadTemplate(_prefabMeteor.path);
    for (int i = 0; meteor && i < METEORS_PER_SALVO; ++i) {
        // Only x and z of the random point count, measured from the world origin: u = (0.5, -0.2,
        // 0.25) puts a meteor at (20, 30, 10).
        const engine::Vec3 u = engine::Random::insideUnitSphere();
        const engine::Vec3 at{RAIN_RADIUS * u.x, RAIN_HEIGHT, RAIN_RADIUS * u.z};
        engine::InstantiateTemplate(*meteor, at, engine::Quat(1, 0, 0, 0));
    }
    _timer = SALVO_INTERVAL;
    // Starting from 5, the fifth salvo brings the count to 0 and ends the spell. If the meteor
    // template does not load, nothing falls but the salvos are still counted, so the spell ends
    // all the same.
    if (--_salveNumber <= 0) engine::Destroy(gameObject());
    TriggerBoss();
}

// ---- marked run ----

void SpellBoss4::Describe(engine::FieldVisitor& v) {
    BossSpellWithPrevisu::Describe(v);
    v.Field("_damageEnemy", _damageEnemy);
}

void SpellBoss4::StartSpell() {
    TriggerBossOf(gameObject(), "Run");
}

// Damage is dealt on contact, not gathered for a later strike, so a human who leaves the volume
// and enters again takes it again.
void SpellBoss4::OnTriggerEnter(engine::Collider& other) {
    if (auto* human = other.gameObject()->GetComponent<EnemyHuman>()) human->TakeDamage(float(_damageEnemy));
}

// ---- volley ----

void SpellBoss5::Awake() {
    Spell6::Awake();
    TriggerBossOf(gameObject(), "attack1");
}

} // namespace Morvane
