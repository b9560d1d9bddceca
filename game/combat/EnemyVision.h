#pragma once
// EnemyVision: a computer dinosaur's sight. It sits on a child object with a trigger volume
// and points its dinosaur at the foes that walk in: enemies see the user's dinosaur and
// allies, allies see enemy dinosaurs. Its object sits on its side's sight layer
// (CombatLayers.h).
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class IADino;

class EnemyVision final : public MVBehaviour {
public:
    DINO_COMPONENT(EnemyVision, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // How far an ally looks for another enemy dinosaur when its target walks out of sight.
    static constexpr float RETARGET_RADIUS = 5.f;

private:
    engine::Ref<IADino> _iaDino;
};

} // namespace Morvane
