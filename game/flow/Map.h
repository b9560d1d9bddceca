#pragma once
// Map: the root component of every level template. At creation it gathers the enemies that
// must be beaten (EnemyDino and Boss below it), hides its spawn group "ToSpawn" until play
// starts, finds the user's spawn point "PlayerSpawnPoint" and the eggs, and has its still
// scenery "Props" merged for drawing. During play it declares the level won once every
// counted enemy's object is gone.
#include <vector>

#include "engine/core/Ref.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"

namespace engine {
class MeshRenderer;
}

namespace Morvane {

class Egg;

class Map : public MVBehaviour {
public:
    DINO_COMPONENT(Map, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    static constexpr const char* TO_SPAWN = "ToSpawn";
    static constexpr const char* PLAYER_SPAWN_POINT = "PlayerSpawnPoint";
    // The still scenery (trees, rocks, bushes), merged for drawing.
    static constexpr const char* PROPS = "Props";

    // Eggs outside the spawn group; a boss attack opens them and removes each opened one.
    std::vector<engine::Ref<Egg>> eggList;
    engine::Ref<engine::Transform> playerMapSpawnPoint;
    bool isBoss = false;
    // Hanging leaves and vines frame the top corners of the play view (the jungle's levels).
    bool canopy = false;
    // Metres round the spawn point kept clear of props on the home screen.
    float standClearance = 9;
    const std::vector<engine::Ref<engine::MeshRenderer>>& nearStand() const { return _nearStand; }

    void SetActiveObjects(Game::States currentStateChanged);

    const std::vector<engine::Ref<engine::GameObject>>& tabEnemy() const { return _tabEnemy; }
    bool isPlaying() const { return _isPlaying; }
    engine::GameObject* toSpawnOnStart() const { return _toSpawnOnStart.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Active components of a registered type below this map, in hierarchy order.
    std::vector<engine::Component*> FindActiveBelow(const char* typeName) const;
    void KeepApartNearStand(engine::Transform* props);
    void ShowNearStand(bool on);

    std::vector<engine::Ref<engine::GameObject>> _tabEnemy;
    std::vector<engine::Ref<engine::MeshRenderer>> _nearStand;
    engine::Ref<engine::GameObject> _toSpawnOnStart;
    bool _isPlaying = false;
};

} // namespace Morvane
