#pragma once
// Preview-then-strike attacks: a marker shows on the ground first, for `_timerPrevisu`
// seconds, so that the user can step out of the way; only then does the attack strike.
// The marker is moved under the level at start, so it stays put while the caster turns.
// The base removes neither marker nor spell: each attack decides when they go.
//
// MeteoriteProjectile: a meteor hovering in the sky above its marker; after the preview it
// falls and, on touching the ground, hurts the user's dinosaur close to the impact.
#include "engine/core/Ref.h"
#include "game/spells/Spell.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
} // namespace engine

namespace Morvane {

class BossSpellWithPrevisu : public Spell {
public:
    DINO_COMPONENT(BossSpellWithPrevisu, Spell)
    void Describe(engine::FieldVisitor& v) override;

    // The marker lies just above the ground.
    static constexpr float PREVISU_HEIGHT = 0.15f;

    // Replaces the spell's start step: these attacks play no start sounds.
    void Start() override;
    void Update() override;

    // Called every frame once the preview time has run out, from the strike's first frame on.
    virtual void UpdateSpell() {}
    // Called once, on the first frame after the preview time has run out.
    virtual void StartSpell() {}

    engine::GameObject* previsu() const { return _previsu.get(); }
    float TimerPrevisu() const { return _timerPrevisu; }
    bool FirstTime() const { return _firstTime; }

protected:
    void DestroyPrevisu();

    float _timerPrevisu = 1;
    engine::Ref<engine::GameObject> _previsu;
    bool _unParentPrevisu = true;
    bool _firstTime = true;
};

class MeteoriteProjectile final : public BossSpellWithPrevisu {
public:
    DINO_COMPONENT(MeteoriteProjectile, BossSpellWithPrevisu)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float FALL_SPEED = 50.f;
    static constexpr float IMPACT_RADIUS = 3.5f;
    static constexpr float IMPACT_DAMAGE = 20.f;
    static constexpr const char* GROUND_TAG = "Ground";
    // The detached impact effect goes once it has played.
    static constexpr float IMPACT_EFFECT_LIFETIME = 3.f;

    void Awake() override;
    void StartSpell() override {}
    void UpdateSpell() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDestroyNotQuitting() override;

private:
    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<engine::ParticleSystem> _particle;
    bool _landed = false;
};

} // namespace Morvane
