/*
 * Copies effect templates into the world and schedules their removal. SpawnEffectInLevel only
 * picks the level object as parent and leaves the rest to SpawnEffect, so both give null for an
 * empty path or a template that does not load.
 */
#include "game/spells/SpellEffects.h"

#include "engine/assets/Resources.h"
#include "engine/core/World.h"
#include "game/combat/CombatLinks.h"

namespace Morvane::spells {

engine::GameObject* SpawnEffect(const engine::AssetPath& effect, const engine::Vec3& position,
                                engine::Transform* parent, float lifetime) {
    if (effect.empty()) return nullptr;
    const engine::Template* t = engine::Resources::LoadTemplate(effect.path);
    if (!t) return nullptr; // the loader has named the missing file
    engine::GameObject* fx = engine::InstantiateTemplate(*t, position, engine::Quat(1, 0, 0, 0), parent);
    // A lifetime of zero or less schedules no removal here.
    if (fx && lifetime > 0) engine::Destroy(fx, lifetime);
    return fx;
}

engine::GameObject* SpawnEffectInLevel(const engine::AssetPath& effect, const engine::Vec3& position,
                                       float lifetime) {
    engine::GameObject* map = links::MapObject();
    return SpawnEffect(effect, position, map ? map->transform() : nullptr, lifetime);
}

} // namespace Morvane::spells
