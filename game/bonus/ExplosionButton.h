#pragma once
// ExplosionButton: the game screen's explosion button (shown by the explosion bonus). A press
// sets off a blast around the user's dinosaur that hurts every enemy-side actor within
// `radius` once, through its own damage entry point. The button's ButtonCooldown, bound to
// the same press, keeps it from firing again too soon.
#include "engine/core/Fields.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class ExplosionButton : public MVBehaviour {
public:
    DINO_COMPONENT(ExplosionButton, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    float damage = 150;
    float radius = 16;
    // The blast's effect, left at the dinosaur's feet for `effectLifetime` seconds.
    engine::AssetPath _blastEffect{"Effects/ExplosionBlast"};
    float effectLifetime = 2;

    // Returns how many actors the blast hurt.
    int Explode();
};

} // namespace Morvane
