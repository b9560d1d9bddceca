#include "game/customisation/StandStage.h"

#include "engine/core/GameObject.h"
#include "game/customisation/StandMeshes.h"
#include "game/flow/Game.h"
#include "game/flow/Map.h"

namespace Morvane {

void StandStage::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("stand", stand);
}

void StandStage::Awake() {
    MVBehaviour::Awake();
    RegisterStandMeshes();
}

// After the stand dinosaur was placed and turned for the frame.
void StandStage::LateUpdate() {
    MVBehaviour::LateUpdate();
    engine::GameObject* dino = stand.get();
    Game* game = GAME.get();
    Map* map = game ? game->map.get() : nullptr;
    engine::Transform* spawn = map ? map->playerMapSpawnPoint.get() : nullptr;
    Show(dino && spawn && dino->activeInHierarchy());
    if (!_showing) return;
    transform()->SetPositionAndRotation(spawn->position(), engine::Quat{1, 0, 0, 0});
    dino->transform()->SetPosition(spawn->position() + engine::Vec3(0, STAND_TOP, 0));
    if (engine::Transform* table = transform()->Find(TURNTABLE))
        table->SetLocalRotation(dino->transform()->localRotation());
}

void StandStage::Show(bool on) {
    if (on == _showing) return;
    _showing = on;
    for (engine::Transform* child : transform()->children())
        child->gameObject()->SetActive(on);
}

} // namespace Morvane
