#pragma once
// Spell: base of every attack. A spell is a short-lived object made from a template; its
// caster creates it as a child of one of its own transforms and, in the same frame, tells
// it its side and its damage. From then on the spell alone decides whom it hits.
//
// BodyPartSpell: names the spell template that a head or a tail grants.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Spell : public MVBehaviour {
public:
    DINO_COMPONENT(Spell, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    float timerAttack = 0.5f;
    bool isEnemySpell = false;
    engine::AssetPath sprite;
    float baseDamage = 10;
    std::vector<engine::AssetPath> soundEffectPlay; // clips; a clip plays by its file name
    float delaySound = 0;

    float Cooldown() const { return coolDown; }
    float CurrentDamage() const { return currentDamage; }
    const std::string& EnemyDinoName() const { return _enemyDinoName; }

    // Casters: the user's dinosaur writes currentDamage itself, the others scale baseDamage.
    void SetDamageMul(float dmgMul) { currentDamage = baseDamage * dmgMul; }
    void SetCurrentDamage(float damage) { currentDamage = damage; }
    void SetEnemyDinoName(const std::string& name) { _enemyDinoName = name; }

    // The effect shown where a hit of this spell lands (a bite's snap at the bitten body); set
    // in the template, or none for spells whose effect is their whole area.
    engine::Ref<engine::GameObject> landingEffect;
    // A bite or a butt: the user's dinosaur turns its model to face what this spell strikes.
    // Not for spells that strike all round at once (a slam, a cloud).
    bool facesTarget = false;

    void Awake() override;
    // Schedules the start sounds. Spells with a start step of their own do not call it.
    void Start() override;
    // A hit of this spell landed on `target`: its landing effect goes off there, and with
    // facesTarget the user's dinosaur turns its model to what it struck. Presentation only.
    void Landed(engine::GameObject* target);
    engine::Transform* caster() const { return _caster.get(); }

    // The name a clip is played by: the last part of its resource path.
    static std::string ClipName(const engine::AssetPath& clip);

protected:
    void PlayStartSounds();

    float coolDown = 0;
    std::string _enemyDinoName = "--ThisIsNotADinoName--";
    float currentDamage = 0;

private:
    engine::Ref<engine::Transform> _caster; // the transform the spell was created under
};

class BodyPartSpell : public MVBehaviour {
public:
    DINO_COMPONENT(BodyPartSpell, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::AssetPath currentSpell; // empty: the part grants no spell
};

} // namespace Morvane
