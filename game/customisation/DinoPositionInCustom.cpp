#include "game/customisation/DinoPositionInCustom.h"

#include "engine/core/Log.h"
#include "game/combat/IADino.h"
#include "game/combat/Player.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"

namespace Morvane {

// The last level seen is not a copied field: the look copied from the stand dinosaur for a
// game must place itself again in its first frame.
void DinoPositionInCustom::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
}

void DinoPositionInCustom::Update() {
    MVBehaviour::Update();
    Game* game = GAME.get();
    Map* map = game ? game->map.get() : nullptr;
    if (!map) return;
    if (map == _previousMap.get()) return;
    const std::string& name = map->gameObject()->name;
    if (_seenMap && name == _previousMapName) return;
    _previousMap = map;
    _previousMapName = name;
    _seenMap = true;
    SetPlayerSpawnPoint();
}

void DinoPositionInCustom::SetPlayerSpawnPoint() {
    Game* game = GAME.get();
    Map* map = game ? game->map.get() : nullptr;
    if (!map) return;
    transform()->SetLocalPosition(engine::Vec3(0));
    engine::Transform* parent = HolderToPlace();
    if (engine::Transform* spawn = map->playerMapSpawnPoint.get()) {
        if (parent) {
            parent->SetLocalPosition(engine::Vec3(0));
            parent->SetPosition(spawn->position());
        }
    } else {
        engine::Debug::Log("probleme map");
        if (parent) parent->SetPosition(engine::Vec3(0));
    }
    Player* player = PLAYER.get();
    const bool giant = player && player->IsGiant();
    transform()->SetLocalScale(engine::Vec3(giant ? GIANT_SCALE : 1.f));
}

// A baby ally wears a copy of the body model, anchor included: the baby walks on its own
// and is never carried to the spawn point (a dash still finds its anchor).
engine::Transform* DinoPositionInCustom::HolderToPlace() const {
    engine::Transform* parent = transform()->parent();
    if (parent && parent->gameObject()->GetComponentInParent<IADino>()) return nullptr;
    return parent;
}

} // namespace Morvane
