/*
 * Makes the boss, its attacks and the projectiles known to the component registry, then adds a few
 * methods that can be called by name with JSON arguments. Such a method is a small lambda that
 * unpacks its arguments by position, calls the real member function and returns a JSON reply.
 */
#include "game/spells/RegisterBoss.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Registry.h"
#include "game/combat/Boss.h"
#include "game/combat/Player.h"
#include "game/spells/BossSpellWithPrevisu.h"
#include "game/spells/BossSpells.h"
#include "game/spells/Projectiles.h"

namespace Morvane {

namespace {

using engine::ComponentRegistry;
using engine::Json;

void AddBossMethods() {
    ComponentRegistry::AddMethod<Boss>("TakeDamage", [](Boss& b, const Json& a) {
        b.TakeDamage(engine::ArgFloat(a, 0));
        // The health is read after the hit, so the reply already reflects whatever TakeDamage did
        // to it.
        return Json(b.CurrentHp());
    });
    ComponentRegistry::AddMethod<Boss>("TakeDamageOverTime", [](Boss& b, const Json& a) {
        b.TakeDamageOverTime(engine::ArgFloat(a, 0), engine::ArgInt(a, 1, 1));
        return Json(b.CurrentHp());
    });
    ComponentRegistry::AddMethod<Boss>("AttackPlayer", [](Boss& b, const Json&) {
        b.AttackPlayer();
        // Read after AttackPlayer has returned, so the reply includes any change that call made to
        // it.
        return Json(b.PreviousAttack());
    });
    ComponentRegistry::AddMethod<ExploProjectile>("Explode", [](ExploProjectile& p, const Json&) {
        p.Explode();
        return Json();
    });
}

} // namespace

void RegisterBossComponents() {
    ComponentRegistry::Register<Boss>();
    ComponentRegistry::Register<BaseProjectile>();
    ComponentRegistry::Register<FireBallProjectile>();
    ComponentRegistry::Register<ExploProjectile>();
    ComponentRegistry::Register<BossSpellWithPrevisu>();
    ComponentRegistry::Register<MeteoriteProjectile>();
    ComponentRegistry::Register<SpellBoss1>();
    ComponentRegistry::Register<SpellBoss2>();
    ComponentRegistry::Register<SpellBoss3>();
    ComponentRegistry::Register<SpellBoss4>();
    ComponentRegistry::Register<SpellBoss5>();
    AddBossMethods();
}

} // namespace Morvane
