/*
 * Fills the engine's component registry by calling one registration function per group of
 * components. Lookups by type name, such as those in DescribeGameState, find nothing for a type
 * that was not registered.
 */
#include "game/Register.h"

#include "engine/assets/Registry.h"
#include "game/bonus/RegisterBonus.h"
#include "game/combat/RegisterActors.h"
#include "game/combat/RegisterCombat.h"
#include "game/customisation/RegisterCustomisation.h"
#include "game/customisation/RegisterUnlock.h"
#include "game/frame/MVManager.h"
#include "game/flow/RegisterGameFlow.h"
#include "game/services/RegisterServices.h"
#include "game/spells/RegisterBoss.h"
#include "game/spells/RegisterSpecialSpells.h"
#include "game/widgets/RegisterVisuals.h"

namespace Morvane {

// Each folder adds its own registration function here.
void RegisterGameComponents() {
    // Registered directly here, ahead of the groups, and with an explicit execution order.
    engine::ComponentRegistry::Register<MVManager>(-1000);
    RegisterServicesComponents();
    RegisterGameFlowComponents();
    RegisterCombatComponents();
    RegisterActorComponents();
    RegisterCustomisationComponents();
    RegisterBossComponents();
    RegisterSpecialSpellComponents();
    RegisterUnlockComponents();
    RegisterBonusComponents();
    RegisterVisualComponents();
}

} // namespace Morvane
