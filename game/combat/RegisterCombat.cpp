#include "game/combat/RegisterCombat.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/combat/AgentController.h"
#include "game/combat/CombatLayers.h"
#include "game/combat/EnemyVision.h"
#include "game/combat/HitFeedback.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/combat/SideTint.h"
#include "game/feel/BossBar.h"
#include "game/feel/Feel.h"
#include "game/spells/RegisterSpells.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

// On the base: EnemyDino and AllyDino are served by it.
void AddDinoMethods() {
    ComponentRegistry::AddMethod<IADino>("TakeDamage", [](IADino& d, const Json& a) {
        d.TakeDamage(engine::ArgFloat(a, 0));
        return Json(d.CurrentHp());
    });
    ComponentRegistry::AddMethod<IADino>("TakeDamageOverTime", [](IADino& d, const Json& a) {
        d.TakeDamageOverTime(engine::ArgFloat(a, 0), engine::ArgInt(a, 1, 1));
        return Json(d.CurrentHp());
    });
}

void AddPlayerMethods() {
    ComponentRegistry::AddMethod<Player>("TakeDamage", [](Player& p, const Json& a) {
        p.TakeDamage(engine::ArgFloat(a, 0));
        return Json(p.CurrentHp());
    });
    ComponentRegistry::AddMethod<Player>("Heal", [](Player& p, const Json& a) {
        p.Heal(engine::ArgFloat(a, 0));
        return Json(p.CurrentHp());
    });
    // The type of the first argument picks the overload. A string is a template path, cast without
    // an attack animation, and the answer is whether an object was made. Otherwise it is a spell
    // number, 1 if absent: [2] casts the second spell and returns 2. A number out of range casts
    // nothing and returns the previous value.
    ComponentRegistry::AddMethod<Player>("UseSpell", [](Player& p, const Json& a) {
        if (a.is_array() && !a.empty() && a[0].is_string()) {
            engine::GameObject* spell = p.UseSpell(engine::AssetPath{a[0].get<std::string>()});
            return Json(spell != nullptr);
        }
        p.UseSpell(engine::ArgInt(a, 0, 1));
        return Json(p.InUseSpell());
    });
    ComponentRegistry::AddMethod<Player>("SetPlayerStats", [](Player& p, const Json& a) {
        // The fallbacks 800, 1 and 25 equal the member defaults in Player. The answer can differ
        // from the life passed in, since a giant's is doubled.
        p.SetPlayerStats(engine::ArgFloat(a, 0, 800), engine::ArgFloat(a, 1, 1), engine::ArgFloat(a, 2, 25));
        return Json(p.MaxHp());
    });
}

} // namespace

void RegisterCombatComponents() {
    ComponentRegistry::Register<Player>();
    ComponentRegistry::Register<IADino>();
    ComponentRegistry::Register<EnemyDino>();
    ComponentRegistry::Register<AllyDino>();
    ComponentRegistry::Register<EnemyVision>();
    ComponentRegistry::Register<AgentController>();
    ComponentRegistry::Register<HitFeedback>();
    ComponentRegistry::Register<SideTint>();
    ComponentRegistry::Register<Feel>();
    ComponentRegistry::Register<BossBar>();
    AddPlayerMethods();
    AddDinoMethods();
    layers::Setup();
    RegisterSpellsComponents();
}

} // namespace Morvane
