/*
 * Enters six spell types in the component registry, one call per type and nothing else. A further
 * spell of this group needs both its include and its own Register line here.
 */
#include "game/spells/RegisterSpecialSpells.h"

#include "engine/assets/Registry.h"
#include "game/spells/Spell17.h"
#include "game/spells/Spell18.h"
#include "game/spells/Spell19.h"
#include "game/spells/Spell3.h"
#include "game/spells/Spell5.h"
#include "game/spells/Spell6.h"

namespace Morvane {

void RegisterSpecialSpellComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Spell3>();
    ComponentRegistry::Register<Spell5>();
    ComponentRegistry::Register<Spell6>();
    ComponentRegistry::Register<Spell17>();
    ComponentRegistry::Register<Spell18>();
    ComponentRegistry::Register<Spell19>();
}

} // namespace Morvane
