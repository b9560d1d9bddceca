#pragma once
// Spell18, the dash: the caster's model (its DinoPositionInCustom anchor) dashes along the
// waypoints and back to where it started, one leg of `_speed` seconds each, leaving a trail.
// Each leg sets off an explosion where it starts and another half-way, where every enemy
// dinosaur and boss within 5 units is hit. The user's dinosaur cannot be hurt from 1.5 legs
// after the start to the end of the last waypoint leg. The spell ends with the last leg and
// the model settles back on its anchor's origin.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/Effects.h"
#include "game/spells/Spell.h"

namespace Morvane {

class Spell18 final : public Spell {
public:
    DINO_COMPONENT(Spell18, Spell)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float HIT_RADIUS = 5.f;
    static constexpr float SETTLE_TIME = 0.2f;
    // Returned when the path is over; a destination this close to it starts no leg.
    static constexpr engine::Vec3 END_MARKER{-1, -1, -1};

    // A dash of this kind runs on `caster` (it moves the caster's model and strikes from it).
    static bool Dashing(const engine::Transform& caster);

    // Its own first-frame step: no start sounds.
    void Start() override;
    void OnDestroy() override;

    int CurrentIndex() const { return _currentIndex; }
    engine::Transform* ModelPos() const { return _modelPos.get(); }
    engine::TrailRenderer* Trail() const { return _trail.get(); }

private:
    void StartLeg(const engine::Vec3& destination);
    engine::Vec3 NextDestination();
    void AreaHit();
    void Explode() const;

    engine::Vec3 _basePos{0};
    engine::Ref<engine::Transform> _modelPos;
    std::vector<engine::Vec3> _listPos;
    int _currentIndex = 0;
    engine::Ref<engine::TrailRenderer> _trail;
    float _speed = 0.4f; // the time of one leg
    engine::AssetPath _fxExplosion;
};

} // namespace Morvane
