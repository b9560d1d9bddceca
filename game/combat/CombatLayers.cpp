/*
 * Each sensing or striking layer is set to ignore every layer except its one target, so the loop
 * must cover the whole matrix.
 */
#include "game/combat/CombatLayers.h"

#include "engine/physics/Physics.h"

namespace Morvane::layers {

void Setup() {
    using engine::Physics;
    for (int layer = 0; layer < Physics::LAYER_COUNT; ++layer) {
        Physics::IgnoreLayerCollision(SIGHT, layer, layer != FIGHTER);
        Physics::IgnoreLayerCollision(ALLY_SIGHT, layer, layer != ENEMY_DINO);
        Physics::IgnoreLayerCollision(ENEMY_STRIKE, layer, layer != FIGHTER);
    }
}

} // namespace Morvane::layers
