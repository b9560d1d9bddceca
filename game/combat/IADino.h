#pragma once
// Computer-controlled dinosaurs. Enemies roam a level and fight the user's dinosaur and its
// allies; allies roam with the user and fight enemy dinosaurs. Both wander over the
// navigation mesh until their sight volume reports a foe, then chase it and strike it with
// their own spells in a fixed, repeating pattern. A dinosaur flagged as an invocation was
// summoned: it heads for the user's dinosaur, vanishes when the game leaves play and, on
// the enemy side, hits softly and is counted neither as an enemy nor as a kill.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class Animator;
} // namespace engine

namespace Morvane {

class IADino : public MVBehaviour {
public:
    // Where its hit feedback starts, above its feet (metres).
    static constexpr float FEEL_HEIGHT = 2.2f;
    DINO_ABSTRACT_COMPONENT(IADino, MVBehaviour)
    enum class StateIA { WANDER = 0, ATTACK = 1, NONE = 2 };

    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // Every computer dinosaur that has woken and is not destroyed, in any world (the destroyed
    // are dropped as it is read): the feedback layer reads this each frame instead of scanning
    // the world's components.
    static const std::vector<engine::Ref<IADino>>& Awakened();

    virtual void SetHP();
    virtual void WanderAction();
    virtual void AttackAction();
    void AttackTarget();

    // Damage entry points; a negative number heals (up to the maximum).
    void TakeDamage(float number);
    // `tickNumber` hits of `damage`, 0.02 s apart, until the dinosaur dies.
    void TakeDamageOverTime(float damage, int tickNumber);
    void SetIsBuffed(bool value) { _isBuffed = value; }

    bool IsBuffed() const { return _isBuffed; }
    bool IsEnemy() const { return _isEnemy; }
    bool IsAnInvocation() const { return isAnInvocation; }
    float CurrentHp() const { return _currentHp; }
    float MaxHp() const { return _maxHp; }
    float CurrentTimerAttack() const { return _currentTimerAttack; }
    int PreviousAttack() const { return _previousAttack; }
    engine::GameObject* CurrentSpell() const { return _currentSpell.get(); }
    engine::Animator* animator() const;
    engine::Component* agent() const { return _agent.get(); }

    engine::Ref<engine::GameObject> _target;
    std::string dinoName = "NONE";
    StateIA currentState = StateIA::NONE;

protected:
    // Puts the body and its sight volumes on the layers of its side.
    void ApplySideLayers();
    // The multiplier handed to this dinosaur's spells.
    float SpellDamageMul() const;
    void Die();

    bool isAnInvocation = false;
    std::vector<float> _timerAttacks;
    std::vector<engine::AssetPath> _prefabAttacks;
    std::vector<int> _pattern;
    engine::Ref<engine::Transform> _posStartSpell;
    engine::AssetPath _deathFeedback;
    engine::Ref<engine::GameObject> _uiBar;
    float _maxHp = 200;
    float _deathTime = 0;
    float _currentHp = 200;
    float _currentTimerAttack = 0;
    int _previousAttack = 0;
    int _turn = 0; // place in the wanderers' turn order
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Component> _agent; // the navigation agent
    engine::Ref<engine::GameObject> _currentSpell;
    bool _isBuffed = false;
    bool _isEnemy = false;
};

class EnemyDino final : public IADino {
public:
    DINO_COMPONENT(EnemyDino, IADino)
    void Start() override;
    void WanderAction() override { IADino::WanderAction(); }
    void AttackAction() override { IADino::AttackAction(); }
};

class AllyDino final : public IADino {
public:
    DINO_COMPONENT(AllyDino, IADino)
    void Describe(engine::FieldVisitor& v) override;
    void Start() override;
    void WanderAction() override { IADino::WanderAction(); }
    void AttackAction() override { IADino::AttackAction(); }

    // Gives the ally its spells and its look (a copy of `dino` under the ally).
    void SetDino(std::vector<engine::AssetPath> spells, engine::GameObject* dino);
    engine::GameObject* Dino() const { return _dino.get(); }

private:
    engine::Ref<engine::GameObject> _dino;
};

} // namespace Morvane
