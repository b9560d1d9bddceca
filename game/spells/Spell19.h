#pragma once
// Spell19, the drain: follows the caster's model for 2 s and drains every enemy dinosaur
// and boss that stays in its volume, once every 0.3 s each (the first drain on the physics
// step after the target was first met). Each drain hurts the target, shows a burst on it and
// gives the user's dinosaur 1 health through its ordinary damage entry point, so no health
// is gained while it is shielded or untargetable. A target that leaves keeps its countdown.
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/spells/Spell.h"

namespace Morvane {

class Spell19 final : public Spell {
public:
    DINO_COMPONENT(Spell19, Spell)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr float LIFETIME = 2.f;
    static constexpr float DRAIN_INTERVAL = 0.3f;
    static constexpr float HEAL_PER_DRAIN = 1.f;

    // Its own first-frame step: no start sounds.
    void Start() override;
    void OnTriggerStay(engine::Collider& other) override;

    size_t TargetCount() const { return _listTarget.size(); }

private:
    void Drain(engine::GameObject* target);

    engine::AssetPath _prefabExplosion;
    std::vector<engine::Ref<engine::GameObject>> _listTarget;
    std::vector<float> _listTargetTimer;
};

} // namespace Morvane
