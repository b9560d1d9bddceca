#pragma once
// The computer dinosaurs' own attacks: a melee strike that serves both sides, and a growth
// buff that enlarges its caster for a while.
#include <vector>

#include "engine/core/Ref.h"
#include "game/spells/Spell.h"

namespace Morvane {

class EnemyDino;
class AllyDino;
class Player;

// Stays on the caster; strikes once at 0.5 s everything of the other side that touched it.
// Cast against the user's side it hurts the user's dinosaur and allies; otherwise humans,
// enemy dinosaurs and the boss.
class SpellEnemy1 final : public Spell {
public:
    DINO_COMPONENT(SpellEnemy1, Spell)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    float _timerAttackFX = 0.5f;
    std::vector<engine::Ref<engine::Component>> _listTargetHuman;
    std::vector<engine::Ref<EnemyDino>> _listTargetDino;
    engine::Ref<engine::Component> _bossTarget;
    engine::Ref<Player> _playerHit;
    std::vector<engine::Ref<AllyDino>> _alliesList;

private:
    void StrikeUserSide();
    void StrikeEnemySide();
};

// Enlarges the spell's parent by 1.2 for `_duration` seconds and buffs the caster (an enemy
// dinosaur's IsBuffed, or the user's dinosaur's attack buff); undone when the spell ends.
class SpellEnemy2 final : public Spell {
public:
    DINO_COMPONENT(SpellEnemy2, Spell)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroyNotQuitting() override;

    float _duration = 5;

private:
    void SetCasterBuff(bool value);
    engine::Ref<engine::Transform> _parent;
};

} // namespace Morvane
