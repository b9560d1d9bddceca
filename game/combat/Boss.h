#pragma once
// Boss: the single large enemy of a boss level. It never walks: it stands where the level
// put it, turns toward the user's dinosaur during the last seconds of each recovery and
// casts its spells in a fixed, repeating pattern. It counts as one enemy of the level, takes
// damage like the computer dinosaurs and dies with an animation and a death effect. Its
// attack animations are started by its spells, through `animator`.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class Animator;
} // namespace engine

namespace Morvane {

class Boss : public MVBehaviour {
public:
    DINO_COMPONENT(Boss, MVBehaviour)
    // Where its hit feedback starts, above its feet (metres).
    static constexpr float FEEL_HEIGHT = 4.5f;
    void Describe(engine::FieldVisitor& v) override;

    // The boss faces the user's dinosaur only during this last part of each recovery.
    static constexpr float TURN_WINDOW = 2.f;
    static constexpr float TURN_SPEED = 5.f;
    // Every boss spell deals a quarter of its base damage.
    static constexpr float SPELL_DAMAGE_MUL = 0.25f;
    static constexpr float HIT_SOUND_DELTA = 0.03f;
    static constexpr float TICK_INTERVAL = 0.02f;

    // Recovery time after each pattern entry's spell, and the spells themselves.
    std::vector<float> _timerAttacks;
    std::vector<engine::AssetPath> _prefabAttacks;
    engine::Ref<engine::Animator> animator;
    // The translation key of the boss's name, shown over its bar at the top of the screen.
    std::string nameKey;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Damage entry points; a negative number heals (up to the maximum).
    void TakeDamage(float number);
    // `tickNumber` hits of `damage`, 0.02 s apart, until the boss dies.
    void TakeDamageOverTime(float damage, int tickNumber);
    // Casts the next attack of the pattern.
    void AttackPlayer();

    float CurrentHp() const { return _currentHp; }
    float MaxHp() const { return _maxHp; }
    float CurrentTimerAttack() const { return _currentTimerAttack; }
    int PreviousAttack() const { return _previousAttack; }
    engine::GameObject* CurrentSpell() const { return _currentSpell.get(); }
    engine::Component* agent() const { return _agent.get(); }

private:
    void TurnTowardPlayer();
    void Die();
    void BringBodyToModel();

    engine::Ref<engine::Transform> _posStartSpell;
    float _maxHp = 200;
    float _currentHp = 200;
    engine::AssetPath _deathFeedback;
    engine::Ref<engine::GameObject> _uiBar; // the life bar's object (its LifeBarUi is used)
    std::vector<int> _pattern;
    float _currentTimerAttack = 0;
    int _previousAttack = 0;
    engine::Ref<engine::Component> _agent; // the navigation agent, never steered
    engine::Ref<engine::GameObject> _currentSpell;
    float _deathTime = 0;
};

} // namespace Morvane
