#pragma once
// Player: the user's dinosaur in a level. It adopts the assembled look as its child, runs
// where the joystick points by steering its navigation agent, casts its two spells, takes
// damage and heals, carries the flags spells and bonuses switch, drops baby allies and
// reports the user's defeat.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/feel/LookTurn.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class Animator;
} // namespace engine

namespace Morvane {

class UiJoystick;
class BonusController;

class Player : public MVBehaviour {
public:
    DINO_COMPONENT(Player, MVBehaviour)
    // Where its hit feedback starts, above its feet (metres).
    static constexpr float FEEL_HEIGHT = 2.6f;
    void Describe(engine::FieldVisitor& v) override;

    // Matches the joystick's phases (BEGAN, EXECUTING, ENDED).
    enum class JoystickAction { BEGAN = 0, EXECUTING = 1, ENDED = 2 };

    engine::Ref<BonusController> bonusController;
    engine::Ref<engine::Animator> _animator;
    bool _isBuffedDef = false;
    bool isTargetable = true;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    void SetPlayerStats(float life, float dmgMul, float speed);
    void SetDefaultStats();
    void SetIsBuffed(bool value) { _isBuffedAtt = value; }
    bool SetPlayerSpawnPoint();
    void SetSpells(std::vector<engine::AssetPath> spells);
    void OnMoveJoystick(engine::Vec2 vector, JoystickAction action);
    void UseSpell(int number);
    // Casts a spell template without an attack animation; returns the spell object.
    engine::GameObject* UseSpell(const engine::AssetPath& spellPrefab);
    void TakeDamage(float number);
    void Heal(float amount);
    void PopBabies();
    void PopBaby(engine::Vec3 offset);
    // The model turns to face `target` (what a bite struck) for a moment; the dinosaur's own
    // facing and path stay as they are.
    void FaceForAMoment(engine::Vec3 target) { _lookTurn.Face(target); }
    float LookYaw() const { return _lookTurn.yaw(); }

    bool IsBuffedAtt() const { return _isBuffedAtt; }
    void SetIsBuffedAtt(bool v) { _isBuffedAtt = v; }
    bool IsGiant() const { return _isGiant; }
    void SetIsGiant(bool v) { _isGiant = v; }
    bool Babies() const { return _babies; }
    void SetBabies(bool v) { _babies = v; }

    float CurrentHp() const { return _currentHp; }
    float MaxHp() const { return _maxHp; }
    float DamageMul() const { return _damageMul; }
    float Speed() const { return _speed; }
    float CurrentTimerAttack() const { return _currentTimerAttack; }
    int InUseSpell() const { return _inUseSpell; }
    const std::vector<engine::AssetPath>& CurrentSpells() const { return currentSpells; }
    engine::Component* agent() const { return _agent.get(); }

private:
    void SubscribeJoystick();
    void SetBar();
    // Aims the agent 3 units ahead in the stick's direction, seen from the game camera.
    void Steer(engine::Vec2 vector);
    void KeepSteering();
    void TurnLook();
    void KeepRiders();

    engine::Ref<UiJoystick> _joystick;
    std::vector<engine::AssetPath> currentSpells;
    float _currentTimerAttack = 0;
    int _inUseSpell = -1;
    engine::Ref<engine::Component> _agent; // the navigation agent
    float _maxHp = 800;
    float _currentHp = 800;
    engine::Ref<engine::GameObject> _uiBar;
    bool _isBuffedAtt = false;
    float _damageMul = 1;
    float _speed = 25;
    engine::AssetPath _allyPrefab;
    bool _isGiant = false;
    bool _babies = false;
    bool _joystickBound = false;
    bool _steerHeld = false; // a finger drags the stick; _heldSteer is its last vector
    engine::Vec2 _heldSteer{0, 0};
    LookTurn _lookTurn;
    ModelRiders _riders;
};

} // namespace Morvane
