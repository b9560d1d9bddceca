#pragma once
// Effects that the user's special spells leave in the level (explosions, tornadoes, drain
// bursts): a template copied at a point, which clears itself once its particles are gone.
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Morvane::spells {

// How long a copied effect stays before it is removed.
inline constexpr float EFFECT_LIFETIME = 2.f;

// Copies `effect` at `position` under `parent` (top-level when null) and removes it after
// `lifetime` seconds. Null when the path is empty or names no template.
engine::GameObject* SpawnEffect(const engine::AssetPath& effect, const engine::Vec3& position,
                                engine::Transform* parent = nullptr, float lifetime = EFFECT_LIFETIME);
// As SpawnEffect, under the current level object (top-level without a level).
engine::GameObject* SpawnEffectInLevel(const engine::AssetPath& effect, const engine::Vec3& position,
                                       float lifetime = EFFECT_LIFETIME);

} // namespace Morvane::spells
