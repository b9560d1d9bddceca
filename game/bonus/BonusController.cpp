/*
 * Switches the fire spiral object on or off when told to, if one is assigned, and tests a bonus
 * key against a level's exclusion list by exact string match.
 */
#include "game/bonus/BonusController.h"

#include <algorithm>

namespace Morvane {

void BonusController::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("spiralFire", _spiralFire);
}

void BonusController::BonusFire(bool value) {
    if (_spiralFire) _spiralFire->SetActive(value);
}

void ExcludeBonus::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("bonuses", bonuses);
}

bool ExcludeBonus::Excludes(const std::string& key) const {
    return std::find(bonuses.begin(), bonuses.end(), key) != bonuses.end();
}

} // namespace Morvane
