#pragma once
// Where a spell lives once its caster has created it, and the small things several spells
// share: finding the parent's animated model and playing particle effects.
#include "engine/core/GameObject.h"

namespace Morvane::spells {

// The spell stays where it was cast: it becomes a child of the level, keeping its pose.
void LeaveAtSpot(engine::Transform* spell);
// The spell follows the caster's animated model (the first Animator on its parent or below).
void PutOnModel(engine::Transform* spell);
// Plays every particle effect on the object and its descendants.
void PlayAllParticles(engine::GameObject* go);
// Plays the first particle effect found on the object or its descendants; false when none.
bool PlayFirstParticles(engine::GameObject* go);

} // namespace Morvane::spells
