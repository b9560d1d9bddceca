#pragma once
// The user's spells that hurt through their own trigger volume. They only ever hurt the
// enemy side (human enemies, enemy dinosaurs, bosses), whoever casts them.
//
// Collect-then-strike spells list every enemy that enters their volume and strike the whole
// list when their countdown runs out (once, or again every rearm interval). Leaving the
// volume does not unlist a target, and a target with two colliders is listed twice.
#include <vector>

#include "engine/core/Ref.h"
#include "game/spells/Spell.h"

namespace engine {
class ParticleSystem;
}

namespace Morvane {

class IADino;
class EnemyDino;

class CollectStrikeSpell : public Spell {
public:
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    enum class Placement { LeftAtSpot, StaysOnCaster };
    virtual Placement GetPlacement() const { return Placement::StaysOnCaster; }
    virtual float Lifetime() const = 0;
    // Countdown restarted after a strike; 0 or less: the spell strikes once.
    virtual float Rearm() const { return 0; }
    virtual void PlayStrikeEffect() = 0;
    // After a listed dinosaur, or the boss, has taken the strike's damage.
    virtual void AfterDinoStruck(IADino& dino) {}
    virtual void AfterBossStruck(engine::Component& boss) {}

    void DescribeTimer(engine::FieldVisitor& v);
    void DescribeTargets(engine::FieldVisitor& v);
    void Strike();

    float _timerAttackFX = 0.5f;
    std::vector<engine::Ref<engine::Component>> _listTargetHuman;
    std::vector<engine::Ref<EnemyDino>> _listTargetDino;
    engine::Ref<engine::Component> _bossTarget;
};

// Left at the spot; one strike at 0.5 s with every particle effect of the spell.
class Spell1 final : public CollectStrikeSpell {
public:
    DINO_COMPONENT(Spell1, CollectStrikeSpell)

protected:
    Placement GetPlacement() const override { return Placement::LeftAtSpot; }
    float Lifetime() const override { return 1.4f; }
    void PlayStrikeEffect() override;
};

// On the caster; strikes at 0.2 s and 0.7 s, with a second sound half-way.
class Spell2 final : public CollectStrikeSpell {
public:
    DINO_COMPONENT(Spell2, CollectStrikeSpell)
    Spell2() { _timerAttackFX = 0.2f; }
    void Awake() override;

protected:
    float Lifetime() const override { return 1.f; }
    float Rearm() const override { return 0.5f; }
    void PlayStrikeEffect() override {}
};

// On the caster; strikes at 0.5 s, rearms every 0.2 s until it ends at 0.7 s.
class Spell4 final : public CollectStrikeSpell {
public:
    DINO_COMPONENT(Spell4, CollectStrikeSpell)

protected:
    float Lifetime() const override { return 0.7f; }
    float Rearm() const override { return 0.2f; }
    void PlayStrikeEffect() override;
};

// On the caster, which jumps at the cast and lands on the strike.
class Spell7 final : public CollectStrikeSpell {
public:
    DINO_COMPONENT(Spell7, CollectStrikeSpell)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<engine::Ref<engine::ParticleSystem>> _particles{1};

protected:
    float Lifetime() const override { return 1.f; }
    void PlayStrikeEffect() override;
};

// On the caster; each struck dinosaur shrinks and regrows.
class Spell13 final : public CollectStrikeSpell {
public:
    DINO_COMPONENT(Spell13, CollectStrikeSpell)

protected:
    float Lifetime() const override { return 1.4f; }
    void PlayStrikeEffect() override;
    void AfterDinoStruck(IADino& dino) override;
};

// Left at the spot; struck dinosaurs and the boss are poisoned after the hit.
class Spell15 final : public CollectStrikeSpell {
public:
    DINO_COMPONENT(Spell15, CollectStrikeSpell)
    void Describe(engine::FieldVisitor& v) override;

    int TickNumber = 10;
    float PoisonDamage = 0.5f;

protected:
    Placement GetPlacement() const override { return Placement::LeftAtSpot; }
    float Lifetime() const override { return 1.4f; }
    void PlayStrikeEffect() override;
    void AfterDinoStruck(IADino& dino) override;
    void AfterBossStruck(engine::Component& boss) override;
};

// Follows the caster's model for 1 s and hits each enemy once per entry.
class Spell9 : public Spell {
public:
    DINO_COMPONENT(Spell9, Spell)
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

// As Spell9, and leaves a trail of feather bursts, one every 0.1 s.
class Spell11 final : public Spell9 {
public:
    DINO_COMPONENT(Spell11, Spell9)
    void Describe(engine::FieldVisitor& v) override;
    void Update() override;

    engine::Ref<engine::GameObject> _featherExplosion;
    float _timer = 0;
};

// On the caster for 0.85 s: a hit on entry, then one every 0.1 s while the enemy stays.
class Spell14 final : public Spell {
public:
    DINO_COMPONENT(Spell14, Spell)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    std::vector<engine::Ref<EnemyDino>> _previoustarget;
    std::vector<float> _previoustargettimer;
    engine::Ref<engine::Component> _bossTarget;
    float _timerBossTarget = 0;
};

// Burns every enemy collider inside it on every physics step.
class Spell8 final : public Spell {
public:
    DINO_COMPONENT(Spell8, Spell)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerStay(engine::Collider& other) override;

    bool _isInfinite = false;
    float _duration = 0.85f;
};

// Hurts whatever enemy-side actor `go` is (human, enemy dinosaur or boss), once.
// Returns whether it was one.
bool HitEnemySide(engine::GameObject* go, float damage);

} // namespace Morvane
