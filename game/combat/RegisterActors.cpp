/*
 * Enters the level's actor components in the engine's registry, together with methods that are
 * called by name with JSON arguments and answer in JSON.
 */
#include "game/combat/RegisterActors.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/combat/Egg.h"
#include "game/combat/EnemyHuman.h"
#include "game/combat/LifeBarUi.h"
#include "game/combat/Markers.h"
#include "game/combat/Pickups.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// Where there is something to report, the answer is read after the call, so the caller sees its
// effect: TakeDamage returns the hit points left and UpdateUI the new fill amount. The two
// footstep methods have no state to show and return a JSON null.
void AddMethods() {
    ComponentRegistry::AddMethod<EnemyHuman>("TakeDamage", [](EnemyHuman& h, const Json& a) {
        h.TakeDamage(engine::ArgFloat(a, 0));
        return Json(h.Hp());
    });
    ComponentRegistry::AddMethod<HumanAnimation>("SoundFootstep", [](HumanAnimation& h, const Json&) {
        h.SoundFootstep();
        return Json();
    });
    ComponentRegistry::AddMethod<DinoAnimation>("FootstepSound", [](DinoAnimation& d, const Json&) {
        d.FootstepSound();
        return Json();
    });
    ComponentRegistry::AddMethod<LifeBarUi>("UpdateUI", [](LifeBarUi& b, const Json& a) {
        b.UpdateUI(engine::ArgFloat(a, 0));
        return Json(b.fillAmount());
    });
    // The opened object is a pointer and can't travel as JSON, so the answer only says whether
    // there was one.
    ComponentRegistry::AddMethod<Egg>("OpenEgg",
                                      [](Egg& e, const Json&) { return Json(e.OpenEgg() != nullptr); });
    ComponentRegistry::AddMethod<PowerUp>("Spawn", [](PowerUp& p, const Json&) {
        p.Spawn();
        return Json(p.IsActive());
    });
}

} // namespace

// A new actor component needs its own Register line here; a method to be called by name also goes
// into AddMethods.
void RegisterActorComponents() {
    ComponentRegistry::Register<EnemyHuman>();
    ComponentRegistry::Register<HumanAnimation>();
    ComponentRegistry::Register<PowerUp>();
    ComponentRegistry::Register<Egg>();
    ComponentRegistry::Register<LifeBarUi>();
    ComponentRegistry::Register<FeedBackPoint>();
    ComponentRegistry::Register<DinoAnimation>();
    ComponentRegistry::Register<ObjectWon>();
    ComponentRegistry::Register<DetectIcon>();
    AddMethods();
}

} // namespace Morvane
