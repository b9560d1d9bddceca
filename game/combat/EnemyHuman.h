#pragma once
// Humans: small, harmless targets that stroll between random points of the level's
// navigation mesh. They never attack, carry no life bar and are neither counted as enemies
// nor needed to win; only spells hurt them. Killing one plays a punch and a scream and
// leaves a death effect behind.
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class EnemyHuman : public MVBehaviour {
public:
    DINO_COMPONENT(EnemyHuman, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // The wandering box, the same as the computer dinosaurs roam.
    static constexpr float WANDER_MIN_X = -85, WANDER_MAX_X = 63;
    static constexpr float WANDER_MIN_Z = -80, WANDER_MAX_Z = 55;
    static constexpr float WANDER_SAMPLE_RADIUS = 100;
    static constexpr float NEW_DESTINATION_BELOW = 2;
    // Draws per frame before giving up until the next frame (a level without a mesh).
    static constexpr int WANDER_MAX_DRAWS = 30;
    // Health this close to 0 is gone: 20 - 19.9 - 0.1 leaves a float crumb that must not
    // keep a human alive.
    static constexpr float HP_EPSILON = 1e-4f;

    void Awake() override;
    void Update() override;

    // Damage entry point; a negative number heals without limit. Every hit that leaves the
    // human at 0 or below kills it again (two hits in one frame make two deaths).
    void TakeDamage(float number);

    float Hp() const { return _hp; }
    engine::NavMeshAgent* agent() const { return _agent.get(); }

private:
    void Wander();
    void Die();

    float _hp = 20;
    engine::AssetPath _deathFeedback;
    engine::Ref<engine::NavMeshAgent> _agent;
};

// On the object that carries a human's animator: the footstep events of its walk.
class HumanAnimation : public MVBehaviour {
public:
    DINO_COMPONENT(HumanAnimation, MVBehaviour)

    static constexpr float FOOTSTEP_VOLUME = 0.1f;
    static constexpr float FOOTSTEP_RANGE = 200;

    void SoundFootstep();
};

} // namespace Morvane
