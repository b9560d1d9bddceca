#pragma once
// SideTint: tells a fighter's side at a glance. When it is created it multiplies the colours of
// every mesh of the fighter's model (the object with its animation controller) by `tint`, so
// the computer's dinosaurs wear a warm, darker cast whatever their model, and stand apart from
// the user's dinosaur and its allies.
#include "engine/core/Math.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class SideTint : public MVBehaviour {
public:
    DINO_COMPONENT(SideTint, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::Color tint{1, 0.62f, 0.55f, 1};

    void Awake() override;
};

} // namespace Morvane
