#pragma once
// BonusController: on the user's dinosaur, shows the fire spiral while the fire bonus is on.
// ExcludeBonus: on a level template, the keys of the bonuses that level does not allow.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class BonusController : public MVBehaviour {
public:
    DINO_COMPONENT(BonusController, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    void BonusFire(bool value);
    engine::GameObject* spiralFire() const { return _spiralFire.get(); }

private:
    engine::Ref<engine::GameObject> _spiralFire;
};

class ExcludeBonus : public MVBehaviour {
public:
    DINO_COMPONENT(ExcludeBonus, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    std::vector<std::string> bonuses;

    bool Excludes(const std::string& key) const;
};

} // namespace Morvane
