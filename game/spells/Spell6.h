#pragma once
// Spell6, the volley: stays on the caster and fires `_nbProjectiles` projectiles straight
// ahead, the first 0.35 s after the cast and then one every 0.5 s, each with the muzzle
// flash, a charge-up sound and the spell's own damage. The last shot ends the spell.
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Effects.h"
#include "game/spells/Spell.h"

namespace Morvane {

class Spell6 : public Spell {
public:
    DINO_COMPONENT(Spell6, Spell)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float SHOT_INTERVAL = 0.5f;

    void Awake() override;
    void Update() override;

    int NbProjectiles() const { return _nbProjectiles; }
    engine::ParticleSystem* MuzzleFlash() const { return _muzzleFlash.get(); }

private:
    void Fire();

protected:
    float _timerAttackFX = 0.35f;
    engine::AssetPath _prefabProjectiles;
    int _nbProjectiles = 3;
    engine::Ref<engine::ParticleSystem> _muzzleFlash;
};

} // namespace Morvane
