#include "game/flow/Map.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/StaticBatch.h"
#include "game/flow/Bridges.h"
#include "game/flow/GroundCoverPlanting.h"

namespace Morvane {

void Map::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("isBoss", isBoss);
    v.Field("canopy", canopy);
    v.Field("standClearance", standClearance);
    v.Field("_isPlaying", _isPlaying);
}

std::vector<engine::Component*> Map::FindActiveBelow(const char* typeName) const {
    return bridge::ActiveOfType(typeName, gameObject());
}

void Map::Awake() {
    MVBehaviour::Awake();
    for (const char* type : {"EnemyDino", "Boss"})
        for (engine::Component* c : FindActiveBelow(type))
            _tabEnemy.emplace_back(c->gameObject());

    // Enemies inside the spawn group are already counted above.
    engine::Transform* toSpawn = transform()->Find(TO_SPAWN);
    if (toSpawn && toSpawn->parent() == transform()) {
        _toSpawnOnStart = toSpawn->gameObject();
        toSpawn->gameObject()->SetActive(false);
    } else {
        engine::Debug::LogError("Map '" + gameObject()->name + "': the level has no '" + TO_SPAWN +
                                "' child (its spawn group); nothing will be revealed when play starts");
    }

    if (Game* g = game()) g->onStateChange.AddListener(this, [this](Game::States s) { SetActiveObjects(s); });

    engine::Transform* spawn = transform()->Find(PLAYER_SPAWN_POINT);
    playerMapSpawnPoint = (spawn && spawn->parent() == transform()) ? spawn : nullptr;

    // The props never move: drawn as one merged mesh per material, all but those round the
    // home screen's stand, which are kept apart to be hidden there.
    if (engine::Transform* props = transform()->Find(PROPS); props && props->parent() == transform()) {
        KeepApartNearStand(props);
        props->gameObject()->AddComponent<engine::StaticBatch>();
    }
    PlantGroundCover(gameObject());

    // The spawn group is inactive by now, so its eggs are left out.
    for (engine::Component* c : FindActiveBelow("Egg")) {
        engine::Ref<Egg> egg;
        egg.SetObject(c);
        eggList.push_back(egg);
    }
}

void Map::Start() {
    MVBehaviour::Start();
    // A boss map hides the progress track; a numbered map shows it.
    bridge::ShowBossProgress(!isBoss);
}

// The props within standClearance of the spawn point would crowd the stand dinosaur on the
// home screen: their renderers are left out of the merge and drawn only away from home. They
// keep their colliders, so play is the same.
void Map::KeepApartNearStand(engine::Transform* props) {
    Game* g = game();
    if (!g || g->state() != Game::States::Home || !playerMapSpawnPoint || standClearance <= 0) return;
    const engine::Vec3 spawn = playerMapSpawnPoint->position();
    for (engine::MeshRenderer* r : props->gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Vec3 at = r->transform()->position();
        if (glm::length(engine::Vec2(at.x - spawn.x, at.z - spawn.z)) > standClearance) continue;
        _nearStand.emplace_back(r);
    }
    ShowNearStand(false);
}

void Map::ShowNearStand(bool on) {
    for (const engine::Ref<engine::MeshRenderer>& r : _nearStand)
        if (r) r->SetEnabled(on);
}

void Map::SetActiveObjects(Game::States currentStateChanged) {
    ShowNearStand(currentStateChanged != Game::States::Home);
    if (currentStateChanged != Game::States::Playing) return;
    if (_toSpawnOnStart) _toSpawnOnStart->SetActive(true);
    _isPlaying = true;
}

void Map::Update() {
    MVBehaviour::Update();
    if (!_isPlaying) return;
    // Emptied references must go first, because victory is judged by the list being empty; a map
    // without enemies is therefore won on its first Update in play.
    std::erase_if(_tabEnemy, [](const engine::Ref<engine::GameObject>& e) { return !e; });
    if (_tabEnemy.empty())
        if (Game* g = game()) g->Win();
}

} // namespace Morvane
