/*
 * Makes the bonus components known to the component registry and exposes some of their methods by
 * name, with JSON arguments and results. Types are registered first, then the methods in three
 * groups: module, effects and menus. Each wrapper unpacks its arguments, calls the C++ method and
 * converts the result. Bonuses are reported by their keys, and methods without a result answer
 * with JSON null.
 */
#include "game/bonus/RegisterBonus.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/bonus/Bonus.h"
#include "game/bonus/BonusController.h"
#include "game/bonus/BonusMenu.h"
#include "game/bonus/BonusModule.h"
#include "game/bonus/ExplosionButton.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// A missing argument, a wrong type or a value that is not an array gives an empty key instead of
// the exception that get would throw on a non-string.
std::string KeyArg(const Json& a, size_t i = 0) {
    return a.is_array() && a.size() > i && a[i].is_string() ? a[i].get<std::string>() : std::string();
}
// Dereferences every entry without a test, which holds because BonusModule leaves nulls out of the
// lists it returns.
Json Keys(const std::vector<Bonus*>& bonuses) {
    Json out = Json::array();
    for (Bonus* b : bonuses)
        out.push_back(b->key);
    return out;
}

void RegisterModuleMethods() {
    // The query is static and works on the singleton, so the module object it is called on plays
    // no part.
    ComponentRegistry::AddMethod<BonusModule>("IsBonusActive", [](BonusModule&, const Json& a) {
        return Json(BonusModule::IsBonusActive(KeyArg(a)));
    });
    ComponentRegistry::AddMethod<BonusModule>(
        "GetActiveBonuses", [](BonusModule&, const Json&) { return Keys(BonusModule::GetActiveBonuses()); });
    ComponentRegistry::AddMethod<BonusModule>("GetInactiveBonuses", [](BonusModule&, const Json&) {
        return Keys(BonusModule::GetInactiveBonuses());
    });
    ComponentRegistry::AddMethod<BonusModule>("Reset", [](BonusModule&, const Json&) {
        BonusModule::Reset();
        return Json();
    });
    ComponentRegistry::AddMethod<BonusModule>("UnlockBonus", [](BonusModule&, const Json& a) {
        // Takes the key from position 0 and the number of games from position 1, so ["abc", 2]
        // unlocks the bonus "abc" for two games.
        BonusModule::UnlockBonus(KeyArg(a), engine::ArgInt(a, 1, 0));
        return Json();
    });
    // Reads the stored value, not the games left: a bonus won for two games still answers 0 here
    // unless something was stored for it.
    ComponentRegistry::AddMethod<BonusModule>(
        "GetBonus", [](BonusModule& m, const Json& a) { return Json(m.GetBonus(KeyArg(a))); });
    ComponentRegistry::AddMethod<BonusModule>("DeactivateAll", [](BonusModule& m, const Json&) {
        m.DeactivateAll();
        return Json();
    });
}

void RegisterBonusMethods() {
    // Activate is virtual, so this single wrapper on the base class runs the effect of whichever
    // bonus it is given.
    ComponentRegistry::AddMethod<Bonus>("Activate", [](Bonus& b, const Json&) {
        b.Activate();
        return Json();
    });
    ComponentRegistry::AddMethod<Bonus>("Deactivate", [](Bonus& b, const Json&) {
        b.Deactivate();
        return Json();
    });
    ComponentRegistry::AddMethod<BonusController>("BonusFire", [](BonusController& c, const Json& a) {
        // Only a JSON true switches the spiral on. A missing argument, 1 or "true" all switch it
        // off, because the type is tested before the value is read.
        c.BonusFire(a.is_array() && !a.empty() && a[0].is_boolean() && a[0].get<bool>());
        return Json();
    });
    ComponentRegistry::AddMethod<ExplosionButton>(
        "Explode", [](ExplosionButton& e, const Json&) { return Json(e.Explode()); });
}

void RegisterMenuMethods() {
    // The key comes from the button's own bonus, so the number of games is the only argument.
    ComponentRegistry::AddMethod<BonusButton>("UnlockBonus", [](BonusButton& b, const Json& a) {
        b.UnlockBonus(engine::ArgInt(a, 0, 0));
        return Json();
    });
    ComponentRegistry::AddMethod<BonusMenu>("DeactivateAll", [](BonusMenu& m, const Json&) {
        m.DeactivateAll();
        return Json();
    });
    ComponentRegistry::AddMethod<BMReward>("OnClickBonus", [](BMReward& m, const Json&) {
        m.OnClickBonus();
        return Json();
    });
}

} // namespace

void RegisterBonusComponents() {
    ComponentRegistry::Register<BonusModule>();
    ComponentRegistry::Register<Bonus>();
    ComponentRegistry::Register<GiantBonus>();
    ComponentRegistry::Register<BabiesBonus>();
    ComponentRegistry::Register<FireBonus>();
    ComponentRegistry::Register<ExplosionBonus>();
    ComponentRegistry::Register<Bear>();
    ComponentRegistry::Register<Hotdog>();
    ComponentRegistry::Register<BonusController>();
    ComponentRegistry::Register<ExcludeBonus>();
    ComponentRegistry::Register<ExplosionButton>();
    ComponentRegistry::Register<BonusButton>();
    ComponentRegistry::Register<BonusMenu>();
    ComponentRegistry::Register<BMReward>();
    RegisterModuleMethods();
    RegisterBonusMethods();
    RegisterMenuMethods();
}

} // namespace Morvane
