#pragma once
// The bosses' five attacks. Each one reaches its caster (the Boss on the spell or its
// ancestors) only to start the boss's attack animation.
//   SpellBoss1  hatches up to three of the level's eggs, 2 s after the cast.
//   SpellBoss2  a marked ground strike: 25 to the user's dinosaur if it stands in the volume
//               0.5 s after the preview ends.
//   SpellBoss3  a meteor rain: salvos of ten meteors, 2 s apart, anywhere within 40 units
//               of the arena's centre.
//   SpellBoss4  the boss's run after a marker; it tramples humans only (40 each).
//   SpellBoss5  a volley of projectiles, 0.35 s after the cast and then every 0.5 s.
#include "engine/core/Ref.h"
#include "game/spells/BossSpellWithPrevisu.h"
#include "game/spells/Spell.h"
#include "game/spells/Spell6.h"

namespace engine {
class ParticleSystem;
} // namespace engine

namespace Morvane {

class Player;

class SpellBoss1 final : public MVBehaviour {
public:
    DINO_COMPONENT(SpellBoss1, MVBehaviour)

    static constexpr float HATCH_DELAY = 2.f;
    static constexpr int EGGS_PER_CAST = 3;

    void Awake() override;

private:
    void HatchEggs();
};

class SpellBoss2 final : public BossSpellWithPrevisu {
public:
    DINO_COMPONENT(SpellBoss2, BossSpellWithPrevisu)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float LIFETIME = 3.f;

    void Start() override;
    void StartSpell() override;
    void UpdateSpell() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroyNotQuitting() override;

    Player* PlayerHit() const { return _playerHit.get(); }

private:
    float _timerAttackFX = 0.5f;
    int _damageEnemy = 25;
    engine::Ref<Player> _playerHit;
};

class SpellBoss3 final : public MVBehaviour {
public:
    DINO_COMPONENT(SpellBoss3, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr int METEORS_PER_SALVO = 10;
    static constexpr float RAIN_RADIUS = 40.f;
    static constexpr float RAIN_HEIGHT = 30.f;
    static constexpr float SALVO_INTERVAL = 2.f;

    void Awake() override;
    void Update() override;

    int SalveNumber() const { return _salveNumber; }

private:
    void FireSalvo();
    void TriggerBoss();

    float _timer = 0;
    engine::AssetPath _prefabMeteor;
    int _salveNumber = 5;
};

class SpellBoss4 final : public BossSpellWithPrevisu {
public:
    DINO_COMPONENT(SpellBoss4, BossSpellWithPrevisu)
    void Describe(engine::FieldVisitor& v) override;

    void StartSpell() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    int _damageEnemy = 40;
};

// The boss's volley is the user's volley (Spell6), cast with the boss's attack animation.
class SpellBoss5 final : public Spell6 {
public:
    DINO_COMPONENT(SpellBoss5, Spell6)

    void Awake() override;
};

} // namespace Morvane
