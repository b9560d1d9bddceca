/*
 * Stateless helpers that reparent a spell's transform or start particle effects on the object
 * passed in. Placement depends on the hierarchy as it stands at the moment of the call.
 */
#include "game/spells/SpellPlacement.h"

#include "engine/anim/Animator.h"
#include "engine/render/Effects.h"
#include "game/combat/CombatLinks.h"

namespace Morvane::spells {

void LeaveAtSpot(engine::Transform* spell) {
    engine::GameObject* map = links::MapObject();
    // Without a map the new parent is null, so the spell is still detached from its caster.
    spell->SetParent(map ? map->transform() : nullptr, true);
}

void PutOnModel(engine::Transform* spell) {
    engine::Transform* parent = spell->parent();
    if (!parent) return;
    // The search starts at the current parent, so this has to run while the spell still hangs
    // under its caster. When no Animator is found, the parent is left as it is.
    if (auto* animator = parent->gameObject()->GetComponentInChildren<engine::Animator>())
        spell->SetParent(animator->transform(), true);
}

void PlayAllParticles(engine::GameObject* go) {
    for (auto* ps : go->GetComponentsInChildren<engine::ParticleSystem>())
        ps->Play();
}

bool PlayFirstParticles(engine::GameObject* go) {
    auto* ps = go->GetComponentInChildren<engine::ParticleSystem>();
    if (ps) ps->Play();
    return ps != nullptr;
}

} // namespace Morvane::spells
