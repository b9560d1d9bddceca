#pragma once
// Spell17, the tornadoes: on its first frame every enemy dinosaur within 10 units is caught
// in a tornado, frozen (no walking, no attacking, no animation), lifted 6 units over 2.75 s
// and slammed back down in 0.25 s, where it takes the spell's damage. A boss in range is too
// heavy to lift and takes one and a half times the damage at once; humans and the user's side
// are left alone. Each lift runs on the dinosaur, not on the spell, so a landing still
// happens after the spell object is gone, and never after the dinosaur is.
#include "engine/core/Fields.h"
#include "game/spells/Spell.h"

namespace engine {
class Collider;
} // namespace engine

namespace Morvane {

class IADino;

class Spell17 final : public Spell {
public:
    DINO_COMPONENT(Spell17, Spell)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float RADIUS = 10.f;
    static constexpr float LIFETIME = 3.f;
    static constexpr float BOSS_DAMAGE_MUL = 1.5f;
    static constexpr float LIFT_HEIGHT = 6.f;
    static constexpr float LIFT_TIME = 2.75f;
    static constexpr float SLAM_TIME = 0.25f;
    static constexpr float TORNADO_LIFETIME = 2.f;

    // Its own first-frame step: no start sounds.
    void Start() override;

private:
    void Handle(engine::Collider& collider);
    void Lift(IADino& dino);

    engine::AssetPath _prefabTornado;
    engine::AssetPath _prefabGroundExplo;
};

} // namespace Morvane
