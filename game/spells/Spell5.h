#pragma once
// Spell5, the shield: the user's dinosaur loses no health while it lasts, whoever cast it
// (an allied baby's shield protects the user's dinosaur, not the baby). There is one flag:
// when two shields overlap, the first to end takes the protection away.
#include "game/spells/Spell.h"

namespace Morvane {

class Spell5 final : public Spell {
public:
    DINO_COMPONENT(Spell5, Spell)
    void Describe(engine::FieldVisitor& v) override;

    void Awake() override;
    void OnDestroy() override;

    float Duration() const { return _duration; }

private:
    float _duration = 3;
};

} // namespace Morvane
