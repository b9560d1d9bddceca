#include "game/combat/IADino.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/DetailFocus.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "game/combat/AgentOps.h"
#include "game/combat/CombatLayers.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/EnemyVision.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/Player.h"
#include "game/feel/Feel.h"
#include "game/services/GameServices.h"
#include "game/spells/Spell.h"

namespace Morvane {

namespace {

// Destroyed dinosaurs test as absent here and are dropped as the list is read.
std::vector<engine::Ref<IADino>>& AwakeList() {
    static std::vector<engine::Ref<IADino>> list;
    return list;
}

// Indexed by the value of StateIA, so the order here must match the enum: entry 1 is ATTACK.
constexpr const char* STATE_NAMES[] = {"WANDER", "ATTACK", "NONE"};

// The part of the arena where wandering dinosaurs pick their next stop.
constexpr float WANDER_MIN_X = -85, WANDER_MAX_X = 63;
constexpr float WANDER_MIN_Z = -80, WANDER_MAX_Z = 55;
// Draws lie on the plane y = 0, so this distance also has to bridge the height between that plane
// and the mesh.
constexpr float WANDER_SAMPLE_RADIUS = 100;
// Draws per frame before giving up until the next frame (a level without a mesh nearby).
constexpr int WANDER_MAX_DRAWS = 32;
// Far from the detail focus a wandering dinosaur looks at its path (and sets its walk) once
// in this many frames; it walks on between its turns.
constexpr int FAR_WANDER_INTERVAL = 4;
// How long the dinosaur's death effect stays in the scene.
constexpr float DEATH_FEEDBACK_LIFETIME = 3.f;

void Trigger(engine::Animator* a, const char* name) {
    if (a) a->SetTrigger(name);
}
void Untrigger(engine::Animator* a, std::initializer_list<const char*> names) {
    if (!a) return;
    for (const char* n : names)
        a->ResetTrigger(n);
}

} // namespace

// The strings are the names the visitor sees. "IsEnemy" differs from its member _isEnemy, so
// renaming a member must not change its string.
void IADino::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("isAnInvocation", isAnInvocation);
    v.Field("_timerAttacks", _timerAttacks);
    v.Field("_prefabAttacks", _prefabAttacks);
    v.Field("_pattern", _pattern);
    v.Field("_posStartSpell", _posStartSpell);
    v.Field("_deathFeedback", _deathFeedback);
    v.Field("_uiBar", _uiBar);
    v.Field("_maxHp", _maxHp);
    v.Field("_deathTime", _deathTime);
    v.Field("_target", _target);
    v.Field("dinoName", dinoName);
    v.Field("currentState", currentState, engine::EnumNames{STATE_NAMES});
    v.Field("_currentHp", _currentHp);
    v.Field("_currentTimerAttack", _currentTimerAttack);
    v.Field("_previousAttack", _previousAttack);
    v.Field("_currentSpell", _currentSpell);
    v.Field("_isBuffed", _isBuffed);
    v.Field("IsEnemy", _isEnemy);
}

engine::Animator* IADino::animator() const {
    return _animator.get();
}

namespace {
engine::TurnOrder& WanderTurns() {
    static engine::TurnOrder order;
    return order;
}
} // namespace

void IADino::Awake() {
    MVBehaviour::Awake();
    // A level reveals its enemies by switching on their spawn group: the look below is not
    // active yet while the dinosaur wakes, so it is searched among inactive children too.
    _animator = gameObject()->GetComponentInChildren<engine::Animator>(true);
    _agent = agents::Find(gameObject());
    currentState = StateIA::WANDER;
    layers::Setup(); // the matrix is the process's: a reset one (tests) is written again
    SetHP();
    dinoName = std::to_string(engine::Random::value());
    _turn = WanderTurns().Take();
    AwakeList().push_back(this);
}

const std::vector<engine::Ref<IADino>>& IADino::Awakened() {
    std::vector<engine::Ref<IADino>>& list = AwakeList();
    std::erase_if(list, [](const engine::Ref<IADino>& d) { return !d; });
    return list;
}

void IADino::SetHP() {
    _currentHp = _maxHp;
}

void IADino::Update() {
    MVBehaviour::Update();
    if (isAnInvocation && !links::IsPlaying()) {
        engine::Destroy(gameObject());
        return;
    }
    if (_currentTimerAttack > 0 || _currentHp <= 0) {
        _currentTimerAttack -= engine::Time::deltaTime();
        return;
    }
    if (currentState == StateIA::WANDER) {
        if (!engine::DetailFocus::OnTurn(_turn, FAR_WANDER_INTERVAL) &&
            engine::DetailFocus::IsFar(transform()->position()))
            return;
        WanderAction();
    } else if (currentState == StateIA::ATTACK)
        AttackAction();
}

void IADino::WanderAction() {
    engine::Component* agent = _agent.get();
    // A new destination is chosen only near the end of the current path. A summoned dinosaur takes
    // the player's position at that moment, so it follows in legs rather than tracking each step.
    if (agents::RemainingDistance(agent) < 2) {
        if (isAnInvocation) {
            if (auto* p = player()) agents::SetDestination(agent, p->transform()->position());
        } else if (agent) {
            // The first draw that lands on the mesh wins. If all fail, no destination is set, and
            // a later call draws again while the remaining distance is still below 2.
            for (int i = 0; i < WANDER_MAX_DRAWS; ++i) {
                engine::Vec3 draw(engine::Random::Range(WANDER_MIN_X, WANDER_MAX_X), 0,
                                  engine::Random::Range(WANDER_MIN_Z, WANDER_MAX_Z));
                engine::Vec3 hit;
                if (!agents::SamplePosition(draw, WANDER_SAMPLE_RADIUS, hit)) continue;
                agents::SetDestination(agent, hit);
                break;
            }
        }
    }
    Trigger(animator(), "walk");
    Untrigger(animator(), {"attack1", "attack2", "run"});
    // Wandering forgets the target, so code that starts a fight must set both _target and
    // currentState; a target set alone is lost at the next wander step.
    _target = nullptr;
}

void IADino::AttackAction() {
    engine::Component* agent = _agent.get();
    // With the target gone, the chase path is dropped and wandering starts on a later Update, not
    // in this call.
    if (!_target) {
        agents::ResetPath(agent);
        currentState = StateIA::WANDER;
        Untrigger(animator(), {"attack1", "attack2"});
        return;
    }
    const engine::Vec3 targetPos = _target->transform()->position();
    // Reach grows with the body's x scale: a scale of 1.15 gives 8 units, 2.3 gives 16.
    const float reach = transform()->localScale().x / 1.15f * 8.f;
    if (engine::Distance(transform()->position(), targetPos) < reach) {
        // Stops the agent before the strike, since Update will not steer it again until the pause
        // is over.
        agents::ResetPath(agent);
        AttackTarget();
        return;
    }
    agents::SetDestination(agent, targetPos);
    Trigger(animator(), "run");
    Untrigger(animator(), {"attack1", "attack2", "walk"});
}

// The side is tested first, so a summoned ally keeps 0.5 like other allies. For a spell of 100
// damage the multipliers give 50 for an ally, 25 for an enemy and 5 for a summoned enemy.
float IADino::SpellDamageMul() const {
    if (!_isEnemy) return 0.5f;
    return isAnInvocation ? 0.05f : 0.25f;
}

void IADino::AttackTarget() {
    if (_target) {
        engine::Transform* self = transform();
        const engine::Quat from = self->rotation();
        const engine::Vec3 dir = _target->transform()->position() - self->position();
        // Normalizing a zero vector would give NaN and spoil the rotation, so a target at the same
        // spot causes no turn.
        if (glm::length(dir) > 1e-5f) {
            const engine::Quat to = engine::LookRotation(glm::normalize(dir));
            // Both rotations are captured once, so the 0.1 s turn aims at where the target stood
            // when the strike began.
            engine::tween::Float(self, 0.f, 1.f, 0.1f,
                                 [self, from, to](float k) { self->SetRotation(glm::slerp(from, to, k)); });
        }
    }
    if (_pattern.empty() || _previousAttack < 0 || _previousAttack >= int(_pattern.size())) {
        engine::Debug::LogError("IADino " + gameObject()->Path() + ": empty or broken _pattern");
        return;
    }
    // Despite its name, _previousAttack is the index of the entry to play now; it moves on below.
    // A pattern of 0, 0, 1 plays indices 0, 1, 2 and then 0 again.
    const int p = _pattern[size_t(_previousAttack)];
    // There are two pauses and two animations: entry 0 uses the first of each, every other entry
    // the second. If the timer is missing, the pause is left as it was.
    const size_t timer = p == 0 ? 0 : 1;
    if (timer < _timerAttacks.size()) _currentTimerAttack = _timerAttacks[timer];
    Trigger(animator(), p == 0 ? "attack1" : "attack2");
    _previousAttack = (_previousAttack + 1) % int(_pattern.size());
    Untrigger(animator(), {"run", "walk"});
    // Checked after the index has advanced, so an entry without a spell costs one strike and does
    // not block the rest of the pattern.
    if (p < 0 || p >= int(_prefabAttacks.size())) {
        engine::Debug::LogError("IADino " + gameObject()->Path() + ": _pattern entry " + std::to_string(p) +
                                " has no spell in _prefabAttacks");
        return;
    }
    engine::Transform* at = _posStartSpell ? _posStartSpell.get() : transform();
    engine::GameObject* spellObject = engine::InstantiateTemplate(_prefabAttacks[size_t(p)].path, at);
    // Remembered so that Die can remove the latest spell; each strike replaces the reference, even
    // with null when creation fails.
    _currentSpell = spellObject;
    if (!spellObject) return;
    // An enemy's spell never acts on enemy dinosaurs: its volumes need not meet them.
    if (_isEnemy)
        for (engine::Collider* c : spellObject->GetComponentsInChildren<engine::Collider>(true))
            if (c->gameObject()->layer == 0) c->gameObject()->layer = layers::ENEMY_STRIKE;
    if (auto* spell = spellObject->GetComponent<Spell>()) {
        spell->isEnemySpell = _isEnemy;
        spell->SetEnemyDinoName(dinoName);
        spell->SetDamageMul(SpellDamageMul());
    }
}

void IADino::TakeDamage(float number) {
    _currentHp = std::min(_currentHp - number, _maxHp);
    services::PlayEffect("Punch" + std::to_string(engine::Random::Range(1, 4)), 1.f,
                         engine::Random::Range(0.8f, 1.2f), std::to_string(GetInstanceID()), 0.5f);
    links::UpdateLifeBar(_uiBar.get(), _currentHp / _maxHp);
    HitFeedback::ShowOn(gameObject(), _currentHp <= 0);
    Feel::Hit({transform()->position() + engine::Vec3(0, FEEL_HEIGHT, 0), number,
               _isEnemy ? FeelSide::Enemy : FeelSide::Own});
    if (_currentHp <= 0) Die();
}

void IADino::Die() {
    engine::Animator* look = animator();
    Feel::Fell(look ? look->transform() : nullptr, transform()->position(), _isEnemy && !isAnInvocation);
    if (!_deathFeedback.empty())
        if (const engine::Template* t = engine::Resources::LoadTemplate(_deathFeedback.path))
            // Lifted off the floor, so the undergrowth and the props around never hide it.
            if (auto* fx = engine::InstantiateTemplate(
                    *t, transform()->position() + engine::Vec3(0, FEEL_HEIGHT * 0.5f, 0),
                    engine::Quat(1, 0, 0, 0)))
                engine::Destroy(fx, DEATH_FEEDBACK_LIFETIME);
    Untrigger(animator(), {"attack1", "attack2", "walk", "run"});
    Trigger(animator(), "dying");
    engine::Destroy(gameObject(), _deathTime);
    if (_currentSpell) engine::Destroy(_currentSpell.get());
    if (!isAnInvocation) links::MobHaveBeenKilled();
    if (_agent) engine::Destroy(_agent.get());
    if (auto* vision = gameObject()->GetComponentInChildren<EnemyVision>(true)) engine::Destroy(vision);
    engine::Destroy(this);
}

// The first hit lands at once and each later one is scheduled by the one before. Three ticks land
// at about 0, 0.02 and 0.04 s; a count of zero or less still gives one hit. Death ends the chain.
void IADino::TakeDamageOverTime(float damage, int tickNumber) {
    TakeDamage(damage);
    if (tickNumber - 1 > 0 && _currentHp > 0)
        InvokeCallback(0.02f, [this, damage, tickNumber] { TakeDamageOverTime(damage, tickNumber - 1); });
}

// ---- sides ----

// The body and sight layers of a side (the side is known from Start on).
void IADino::ApplySideLayers() {
    gameObject()->layer = layers::BodyOf(_isEnemy);
    for (EnemyVision* v : gameObject()->GetComponentsInChildren<EnemyVision>(true))
        v->gameObject()->layer = layers::SightOf(_isEnemy);
}

void EnemyDino::Start() {
    IADino::Start();
    // Must be set before ApplySideLayers, which reads it to choose the layers.
    _isEnemy = true;
    ApplySideLayers();
    if (!isAnInvocation) links::AddAnEnemy();
}

void AllyDino::Describe(engine::FieldVisitor& v) {
    IADino::Describe(v);
    v.Field("_dino", _dino);
}

void AllyDino::Start() {
    IADino::Start();
    _isEnemy = false;
    ApplySideLayers();
}

// The spells are replaced even when `dino` is null; in that case the old look is removed and no
// new one is made.
void AllyDino::SetDino(std::vector<engine::AssetPath> spells, engine::GameObject* dino) {
    _prefabAttacks = std::move(spells);
    if (_dino) engine::Destroy(_dino.get());
    _dino = nullptr;
    if (!dino) return;
    engine::GameObject* look = engine::Clone(dino, transform());
    if (!look) return;
    // The copy brings the local placement of its source, so it is reset to sit on the ally's
    // origin, facing its way.
    look->transform()->SetLocalPosition(engine::Vec3(0));
    look->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    _dino = look;
    // Animation triggers must now go to the new look instead of the animator found in Awake. Only
    // the copy's root is searched; with none there, triggers are ignored.
    _animator = look->GetComponent<engine::Animator>();
}

} // namespace Morvane
