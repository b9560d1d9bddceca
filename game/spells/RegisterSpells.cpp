/*
 * Enters the spell base, the body-part link and a first group of concrete spells in the component
 * registry, by type only and without callable methods. Spell3, Spell5, Spell6 and Spell17 to
 * Spell19 are entered by RegisterSpecialSpellComponents, so the full set needs both calls.
 */
#include "game/spells/RegisterSpells.h"

#include "engine/assets/Registry.h"
#include "game/spells/AreaSpells.h"
#include "game/spells/EnemySpells.h"
#include "game/spells/Spell.h"

namespace Morvane {

void RegisterSpellsComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Spell>();
    ComponentRegistry::Register<BodyPartSpell>();
    ComponentRegistry::Register<Spell1>();
    ComponentRegistry::Register<Spell2>();
    ComponentRegistry::Register<Spell4>();
    ComponentRegistry::Register<Spell7>();
    ComponentRegistry::Register<Spell8>();
    ComponentRegistry::Register<Spell9>();
    ComponentRegistry::Register<Spell11>();
    ComponentRegistry::Register<Spell13>();
    ComponentRegistry::Register<Spell14>();
    ComponentRegistry::Register<Spell15>();
    ComponentRegistry::Register<SpellEnemy1>();
    ComponentRegistry::Register<SpellEnemy2>();
}

} // namespace Morvane
