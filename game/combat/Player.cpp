#include "game/combat/Player.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/DetailFocus.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "game/bonus/BonusController.h"
#include "game/combat/AgentOps.h"
#include "game/combat/CombatLinks.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/IADino.h"
#include "game/feel/Feel.h"
#include "game/services/GameServices.h"
#include "game/spells/Spell.h"
#include "game/spells/Spell18.h"
#include "game/widgets/UiJoystick.h"

namespace Morvane {

namespace {

// How far ahead of the dinosaur each joystick update aims.
constexpr float STEER_AHEAD = 3.f;

// Does nothing without an animator, so callers may run before OnEnable has found one.
void Trigger(engine::Animator* a, const std::string& name) {
    if (a) a->SetTrigger(name);
}
void Untrigger(engine::Animator* a, std::initializer_list<const char*> names) {
    if (!a) return;
    for (const char* n : names)
        a->ResetTrigger(n);
}

} // namespace

// Two keys differ from their members: "IsGiant" fills _isGiant and "Babies" fills _babies. _agent
// and _joystickBound are left out because they are worked out at run time.
void Player::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("bonusController", bonusController);
    v.Field("_joystick", _joystick);
    v.Field("_animator", _animator);
    v.Field("currentSpells", currentSpells);
    v.Field("_currentTimerAttack", _currentTimerAttack);
    v.Field("_inUseSpell", _inUseSpell);
    v.Field("_maxHp", _maxHp);
    v.Field("_currentHp", _currentHp);
    v.Field("_uiBar", _uiBar);
    v.Field("_isBuffedDef", _isBuffedDef);
    v.Field("_isBuffedAtt", _isBuffedAtt);
    v.Field("isTargetable", isTargetable);
    v.Field("_damageMul", _damageMul);
    v.Field("_speed", _speed);
    v.Field("_allyPrefab", _allyPrefab);
    v.Field("IsGiant", _isGiant);
    v.Field("Babies", _babies);
}

void Player::Awake() {
    MVBehaviour::Awake();
    setPlayer(this);
    // Replaces whatever _currentHp held, so the dinosaur starts at full health.
    _currentHp = _maxHp;
}

void Player::OnEnable() {
    MVBehaviour::OnEnable();
    engine::GameObject* look = links::PlayerDino();
    if (!look) return;
    look->transform()->SetParent(transform(), false);
    look->transform()->SetLocalPosition(engine::Vec3(0));
    look->transform()->SetEulerAngles(engine::Vec3(0));
    look->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    transform()->SetRotation(engine::Quat(1, 0, 0, 0));
    transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    _lookTurn.Reset();
    SubscribeJoystick();
    _animator = gameObject()->GetComponentInChildren<engine::Animator>();
    _agent = agents::Find(gameObject());
    SetPlayerSpawnPoint();
}

void Player::SubscribeJoystick() {
    // Activation happens once per game; the joystick keeps one subscription for good.
    if (_joystickBound) return;
    UiJoystick* joystick = _joystick.get();
    if (!joystick) joystick = gameObject()->world()->FindObjectOfType<UiJoystick>(true);
    // _joystickBound stays false here, so a later activation can still find a joystick and
    // subscribe.
    if (!joystick) return;
    _joystick = joystick;
    joystick->onMove.AddListener(this, [this](engine::Vec2 v, UiJoystick::e_Action action) {
        // The phase is converted by number, so JoystickAction must keep the same values as
        // UiJoystick::e_Action.
        OnMoveJoystick(v, JoystickAction(int(action)));
    });
    _joystickBound = true;
}

// Returns false when the map has no spawn point; the player then stands at the world origin and
// the agent is not warped.
bool Player::SetPlayerSpawnPoint() {
    transform()->SetLocalPosition(engine::Vec3(0));
    engine::Transform* spawn = links::MapSpawnPoint();
    if (!spawn) {
        engine::Debug::Log("probleme map");
        transform()->SetPosition(engine::Vec3(0));
        return false;
    }
    // Agent and transform get the same position, so that steering starts from where the dinosaur
    // is seen.
    agents::Warp(_agent.get(), spawn->position());
    transform()->SetPosition(spawn->position());
    transform()->SetRotation(engine::LookRotation(spawn->forward()));
    return true;
}

// Starts a fresh state: full health, full bar and both buffs off. A giant gets double life, so 800
// becomes 1600, while its speed is passed on unchanged.
void Player::SetPlayerStats(float life, float dmgMul, float speed) {
    _damageMul = dmgMul;
    _speed = speed;
    _maxHp = _isGiant ? life * 2 : life;
    if (_isGiant && _animator) _animator->speed = 0.5f;
    agents::SetSpeed(_agent.get(), _speed);
    _currentHp = _maxHp;
    links::UpdateLifeBar(_uiBar.get(), 1.f);
    _isBuffedDef = false;
    _isBuffedAtt = false;
}

void Player::SetDefaultStats() {
    _currentHp = _maxHp;
    SetBar();
}

// Keeps the whole list but reads cooldowns for the first two entries only. A slot whose template
// can't be loaded, or has no readable "coolDown", stays at 0; if several components carry one, the
// last readable value counts.
void Player::SetSpells(std::vector<engine::AssetPath> spells) {
    currentSpells = std::move(spells);
    float cooldowns[2] = {0, 0};
    for (size_t i = 0; i < 2 && i < currentSpells.size(); ++i) {
        const engine::Template* t = engine::Resources::LoadTemplate(currentSpells[i].path);
        if (!t) continue;
        // The cooldown is template data: read it without bringing the spell to life.
        const auto& comps = t->root.value("components", nlohmann::json::array());
        for (const auto& c : comps)
            if (c.is_object() && c.contains("coolDown"))
                cooldowns[i] = engine::JsonNumber<float>(c["coolDown"]).value_or(cooldowns[i]);
    }
    if (currentSpells.size() < 2)
        engine::Debug::LogWarning("Player.SetSpells: two spell templates are needed");
    links::SetSpellCooldowns(cooldowns[0], cooldowns[1]);
}

void Player::OnMoveJoystick(engine::Vec2 vector, JoystickAction action) {
    // The finger's state is kept even during an attack, so the run goes on where the finger
    // points once the attack is over, and a lift during an attack is not missed.
    _steerHeld = action == JoystickAction::EXECUTING;
    if (_steerHeld) _heldSteer = vector;
    if (_currentTimerAttack > 0) return;
    if (action == JoystickAction::ENDED) {
        Untrigger(_animator.get(), {"run"});
        Trigger(_animator.get(), "iddle");
        return;
    }
    if (action == JoystickAction::EXECUTING) Steer(vector);
}

// A finger resting on the stick sends no moves: its last direction is steered again every
// frame, until the finger lifts or the stick loses its drag (the game screen hidden).
void Player::KeepSteering() {
    if (!_steerHeld) return;
    const UiJoystick* joystick = _joystick.get();
    if (!joystick || !joystick->isPan()) {
        _steerHeld = false;
        return;
    }
    if (_currentTimerAttack <= 0) Steer(_heldSteer);
}

void Player::Steer(engine::Vec2 vector) {
    const float a = std::clamp(vector.x, -1.f, 1.f);
    const float b = std::clamp(vector.y, -1.f, 1.f);
    engine::Vec3 forward, right;
    if (!links::CameraAxes(forward, right)) {
        forward = engine::VEC3_FORWARD;
        right = engine::VEC3_RIGHT;
    }
    forward.y = 0;
    right.y = 0;
    engine::Vec3 d = forward * b + right * a;
    const float len = glm::length(d);
    if (len <= 1e-5f) return;
    d /= len;
    agents::SetDestination(_agent.get(), transform()->position() + d * STEER_AHEAD);
    Untrigger(_animator.get(), {"iddle"});
    Trigger(_animator.get(), "run");
}

// Spell numbers start at 1: number 2 casts currentSpells[1] and triggers "attack2". An invalid
// number is logged and changes nothing.
void Player::UseSpell(int number) {
    if (number < 1 || number > int(currentSpells.size())) {
        engine::Debug::LogError("Player.UseSpell: no spell " + std::to_string(number));
        return;
    }
    _inUseSpell = number;
    UseSpell(currentSpells[size_t(number - 1)]);
    Trigger(_animator.get(), "attack" + std::to_string(number));
}

// The spell becomes a child of the player and its damage is fixed at the cast, so a later buff
// does not alter it here. With base damage 10, the attack buff, a multiplier of 1.5 and a giant,
// it is 10 * 2 * 1.5 * 2 = 60. If the template can't be created the attack timer keeps its value.
engine::GameObject* Player::UseSpell(const engine::AssetPath& spellPrefab) {
    Untrigger(_animator.get(), {"run", "iddle"});
    engine::GameObject* spellObject = engine::InstantiateTemplate(spellPrefab.path, transform());
    if (!spellObject) return nullptr;
    if (_isGiant) spellObject->transform()->SetLocalScale(spellObject->transform()->localScale() * 5.f);
    if (auto* spell = spellObject->GetComponent<Spell>()) {
        _currentTimerAttack = spell->timerAttack;
        spell->isEnemySpell = false;
        spell->SetCurrentDamage(spell->baseDamage * (_isBuffedAtt ? 2.f : 1.f) * _damageMul *
                                (_isGiant ? 2.f : 1.f));
    }
    return spellObject;
}

namespace {
// Actors farther than this from the user's dinosaur are off screen or nearly so: their crowd
// steering and their animation poses run cheaply and in turns, which keeps a crowded arena
// within its frame budget.
constexpr float DETAIL_RADIUS = 30.f;
} // namespace

void Player::OnDisable() {
    MVBehaviour::OnDisable();
    engine::DetailFocus::Set(transform()->position(), 0); // every actor detailed again
}

void Player::Update() {
    MVBehaviour::Update();
    engine::DetailFocus::Set(transform()->position(), DETAIL_RADIUS);
    KeepSteering();
    TurnLook();
    if (_currentTimerAttack <= 0) return;
    _currentTimerAttack -= engine::Time::deltaTime();
    if (_currentTimerAttack > 0) return;
    if (_animator) _animator->ResetTrigger("attack" + std::to_string(_inUseSpell));
    Trigger(_animator.get(), "iddle");
    _inUseSpell = -1;
}

// The look turns only while the feedback layer is on; during a dash, which moves the model and
// strikes from where it is, the model faces straight ahead.
void Player::TurnLook() {
    if (!Feel::enabled()) return;
    engine::GameObject* look = links::PlayerDino();
    if (!look || look->transform()->parent() != transform()) return;
    if (Spell18::Dashing(*transform())) { // the dash moves the model and strikes from it
        _lookTurn.Reset();
        look->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
        KeepRiders();
        return;
    }
    KeepRiders(); // a spell cast since the last frame is seen under the look it was cast under
    _lookTurn.Step(*transform(), *look->transform(), engine::Time::unscaledDeltaTime());
    KeepRiders();
}

// The spells riding on the model are put back where the game has them: after the turn, and
// again once this frame's animation and tweens have moved the model.
void Player::KeepRiders() {
    if (!Feel::enabled()) return;
    engine::GameObject* look = links::PlayerDino();
    engine::Animator* model = _animator.get();
    if (!look || !model || look->transform()->parent() != transform()) return;
    if (!model->transform()->IsChildOf(look->transform())) return;
    _riders.Keep(*look->transform(), *model->transform());
}

void Player::LateUpdate() {
    MVBehaviour::LateUpdate();
    KeepRiders();
}

void Player::TakeDamage(float number) {
    if (!isTargetable) return;
    if (_isBuffedDef) {
        services::PlayEffect("BlockHit", 1.f, engine::Random::Range(0.8f, 1.2f), "", 0.03f);
    } else {
        services::PlayEffect("Punch" + std::to_string(engine::Random::Range(1, 4)), 0.5f,
                             engine::Random::Range(0.8f, 1.2f), std::to_string(GetInstanceID()), 0.5f);
        _currentHp -= number;
        HitFeedback::ShowOn(gameObject());
        Feel::Hit({transform()->position() + engine::Vec3(0, FEEL_HEIGHT, 0), number, FeelSide::Own});
    }
    SetBar();
    if (_currentHp > 0) return;
    Untrigger(_animator.get(), {"attack1", "attack2", "iddle", "run"});
    Trigger(_animator.get(), "dying");
    links::Lose();
    agents::ResetPath(_agent.get());
}

// Healing stops at the maximum: 750 of 800 healed by 100 gives 800.
void Player::Heal(float amount) {
    _currentHp = std::min(_currentHp + amount, _maxHp);
    SetBar();
}

// The bar takes a share of the maximum, so _maxHp must not be zero. After a fatal hit the share
// can be negative: 50 - 80 = -30, and -30 / 800 = -0.0375.
void Player::SetBar() {
    links::UpdateLifeBar(_uiBar.get(), _currentHp / _maxHp);
}

// The offsets are along world axes, so the babies' places do not turn with the dinosaur.
void Player::PopBabies() {
    PopBaby(engine::Vec3(-3, 0, 0));
    PopBaby(engine::Vec3(3, 0, 0));
    PopBaby(engine::Vec3(0, 0, -3));
}

void Player::PopBaby(engine::Vec3 offset) {
    engine::GameObject* map = links::MapObject();
    engine::GameObject* baby =
        engine::InstantiateTemplate(_allyPrefab.path, map ? map->transform() : nullptr);
    if (!baby) return;
    baby->transform()->SetPosition(transform()->position() + offset);
    auto* ally = baby->GetComponent<AllyDino>();
    if (!ally) return;
    std::vector<engine::AssetPath> spells;
    // A baby receives only the player's first spell, or an empty list when the player has none.
    if (!currentSpells.empty()) spells.push_back(currentSpells[0]);
    engine::GameObject* look = links::PlayerDino();
    engine::GameObject* lookChild =
        look && look->transform()->childCount() > 0 ? look->transform()->GetChild(0)->gameObject() : nullptr;
    ally->SetDino(std::move(spells), lookChild);
}

} // namespace Morvane
