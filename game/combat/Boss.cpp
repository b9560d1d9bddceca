#include "game/combat/Boss.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/combat/AgentOps.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/EnemyVision.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/Player.h"
#include "game/feel/Feel.h"
#include "game/services/GameServices.h"
#include "game/spells/Spell.h"

namespace Morvane {

namespace {

// How long the boss's death effect stays in the scene.
constexpr float DEATH_FEEDBACK_LIFETIME = 4.f;

// Normalised linear interpolation along the shorter arc, factor clamped to [0, 1].
engine::Quat Nlerp(engine::Quat from, engine::Quat to, float t) {
    t = engine::Clamp01(t);
    // A quaternion and its negative are the same rotation; flipping the sign when the dot product
    // is negative makes the blend take the shorter way round.
    if (glm::dot(from, to) < 0) to = -to;
    engine::Quat q = from * (1 - t) + to * t;
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : to;
}

} // namespace

void Boss::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_timerAttacks", _timerAttacks);
    v.Field("_prefabAttacks", _prefabAttacks);
    v.Field("_posStartSpell", _posStartSpell);
    v.Field("_maxHp", _maxHp);
    v.Field("_currentHp", _currentHp);
    v.Field("_deathFeedback", _deathFeedback);
    v.Field("_uiBar", _uiBar);
    v.Field("nameKey", nameKey);
    v.Field("_pattern", _pattern);
    v.Field("_currentTimerAttack", _currentTimerAttack);
    v.Field("_previousAttack", _previousAttack);
    v.Field("animator", animator);
    v.Field("_agent", _agent);
    v.Field("_currentSpell", _currentSpell);
    v.Field("_deathTime", _deathTime);
}

void Boss::Awake() {
    MVBehaviour::Awake();
    animator = gameObject()->GetComponentInChildren<engine::Animator>(true);
    if (animator) animator->SetTrigger("idle");
    // An agent already assigned through the fields is kept. Health, in contrast, is reset to the
    // maximum here whatever value was loaded.
    if (!_agent) _agent = agents::Find(gameObject());
    _currentHp = _maxHp;
}

void Boss::Start() {
    MVBehaviour::Start();
    links::AddAnEnemy();
}

void Boss::Update() {
    MVBehaviour::Update();
    // With the default timer of 0 the first attack comes on the first update. Returning here
    // leaves the new recovery uncut until the next frame.
    if (_currentTimerAttack <= 0 && _currentHp > 0) {
        AttackPlayer();
        return;
    }
    if (_currentTimerAttack <= TURN_WINDOW) TurnTowardPlayer();
    _currentTimerAttack -= engine::Time::deltaTime();
}

void Boss::TurnTowardPlayer() {
    Player* p = player();
    if (!p) return;
    const engine::Vec3 toPlayer = p->transform()->position() - transform()->position();
    // Two objects at the same spot give no direction, and normalising a zero vector would produce
    // invalid numbers.
    if (glm::length(toPlayer) < 1e-5f) return;
    const engine::Quat look = engine::LookRotation(glm::normalize(toPlayer));
    // The blend covers a share of the remaining angle, so the turn slows as it closes in: a 0.02 s
    // frame turns 0.02 * 5 = 10% of what is left. Frames of 0.2 s or longer finish the turn at
    // once.
    transform()->SetRotation(Nlerp(transform()->rotation(), look, engine::Time::deltaTime() * TURN_SPEED));
}

void Boss::AttackPlayer() {
    // An empty pattern would make the modulo below divide by zero. The huge recovery time keeps
    // the error from being logged again every frame.
    if (_pattern.empty()) {
        engine::Debug::LogError("Boss '" + gameObject()->name + "': empty _pattern, no attack");
        _currentTimerAttack = 1e9f;
        return;
    }
    // Despite its name, `_previousAttack` is the position of the attack about to be cast. With a
    // pattern of {0, 0, 1} it runs 0, 1, 2 and back to 0, casting spells 0, 0, 1.
    const int p = _pattern[size_t(_previousAttack) % _pattern.size()];
    const bool valid = p >= 0 && size_t(p) < _timerAttacks.size() && size_t(p) < _prefabAttacks.size();
    // The recovery is set and the position advanced before anything can fail, so a bad entry costs
    // one second and the pattern moves on.
    _currentTimerAttack = valid ? _timerAttacks[size_t(p)] : 1.f;
    _previousAttack = (_previousAttack + 1) % int(_pattern.size());
    if (!valid) {
        engine::Debug::LogError("Boss '" + gameObject()->name + "': pattern entry " + std::to_string(p) +
                                " has no spell or no recovery time");
        return;
    }
    _currentSpell = engine::InstantiateTemplate(_prefabAttacks[size_t(p)].path, _posStartSpell.get());
    if (!_currentSpell) return;
    if (auto* spell = _currentSpell->GetComponent<Spell>()) {
        spell->isEnemySpell = true;
        spell->SetDamageMul(SPELL_DAMAGE_MUL);
    }
}

void Boss::TakeDamage(float number) {
    _currentHp = std::min(_currentHp - number, _maxHp);
    services::PlayEffect("Punch" + std::to_string(engine::Random::Range(1, 4)), 1.f,
                         engine::Random::Range(0.8f, 1.2f), "", HIT_SOUND_DELTA);
    links::UpdateLifeBar(_uiBar.get(), _currentHp / _maxHp);
    HitFeedback::ShowOn(gameObject());
    Feel::Hit({transform()->position() + engine::Vec3(0, FEEL_HEIGHT, 0), number, FeelSide::Enemy});
    if (_currentHp <= 0) Die();
}

// A run carries the boss's model ahead of its body: a boss that dies in the middle of one
// falls where its model is, rather than sliding back to where the run began.
void Boss::BringBodyToModel() {
    engine::Transform* model = animator ? animator->transform() : nullptr;
    if (!model || model == transform()) return;
    engine::Vec3 ahead = model->position() - transform()->position();
    ahead.y = 0;
    if (glm::length(ahead) < 0.01f) return;
    transform()->SetPosition(transform()->position() + ahead);
    const engine::Vec3 local = model->localPosition();
    model->SetLocalPosition({0, local.y, 0});
}

void Boss::Die() {
    BringBodyToModel();
    Feel::BossFell(transform()->position());
    if (!_deathFeedback.empty())
        if (const engine::Template* t = engine::Resources::LoadTemplate(_deathFeedback.path))
            if (auto* fx = engine::InstantiateTemplate(*t, transform()->position(), engine::Quat(1, 0, 0, 0)))
                engine::Destroy(fx, DEATH_FEEDBACK_LIFETIME);
    if (animator) {
        for (const char* name : {"attack1", "attack2", "walk", "run"})
            animator->ResetTrigger(name);
        animator->SetTrigger("dying");
    }
    engine::Destroy(gameObject(), _deathTime);
    if (_currentSpell) engine::Destroy(_currentSpell.get());
    links::MobHaveBeenKilled();
    if (_agent) engine::Destroy(_agent.get());
    if (auto* vision = gameObject()->GetComponentInChildren<EnemyVision>(true)) engine::Destroy(vision);
    engine::Destroy(this);
}

// The first hit lands at once and each call schedules the next with a count one lower: 3 ticks hit
// at about 0, 0.02 and 0.04 s.
void Boss::TakeDamageOverTime(float damage, int tickNumber) {
    TakeDamage(damage);
    if (tickNumber - 1 > 0 && _currentHp > 0)
        InvokeCallback(TICK_INTERVAL,
                       [this, damage, tickNumber] { TakeDamageOverTime(damage, tickNumber - 1); });
}

} // namespace Morvane
