/*
 * Runs the game cycle as a state machine. SetState records the new state, tells the listeners and
 * then lets EnterState do the work: switching menus, reporting to the bridge, updating progress
 * and building or baking levels. Home builds the level that Playing then uses, and Win and Lose
 * end a game only through EndGame.
 */
#include "game/flow/Game.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "game/flow/Bridges.h"
#include "game/flow/DataManager.h"
#include "game/flow/Map.h"
#include "game/flow/Menus.h"
#include "game/flow/ResourcesManager.h"
#include "game/services/GameServices.h"

namespace Morvane {

namespace {
// Looked up by the numeric value of States, so the order must match that enum.
constexpr const char* STATE_NAMES[] = {"None", "Home", "Playing", "Lose", "Win"};
}

const engine::EnumNames& Game::StateNames() {
    static const engine::EnumNames names{STATE_NAMES};
    return names;
}

const char* Game::StateName(States s) {
    return StateNames().NameOf(int(s));
}

void Game::Describe(engine::FieldVisitor& v) {
    MVSingleton<Game>::Describe(v);
    v.Field("_state", _state, StateNames());
    v.Field("menuHome", menuHome);
    v.Field("menuGame", menuGame);
    v.Field("menuLose", menuLose);
    v.Field("menuWin", menuWin);
    v.Field("_unlock", _unlock);
    v.Field("_unlockAB", _unlockAB);
    v.Field("playerDino", playerDino);
    v.Field("map", map);
    v.Field("_maxEnemy", _maxEnemy);
    v.Field("_killnumber", _killnumber);
}

void Game::Awake() {
    MVSingleton<Game>::Awake();
    if (Instance() != this) return; // a second Game removes itself
    // Reached only by the accepted instance, so a duplicate cannot replace the shared reference.
    GAME = this;
    // Only the A/B variant of the unlock track stays in the scene.
    if (_unlock && _unlock.get() != _unlockAB.get()) engine::DestroyImmediate(_unlock.get());
}

void Game::Start() {
    MVSingleton<Game>::Start();
    SetState(States::Home);
}

// Setting the current state again does nothing. Listeners run before EnterState, so on Home they
// still see the old map, and on Win the stored level is still the one just won.
void Game::SetState(States value) {
    if (value == _state) return;
    _state = value;
    onStateChange.Invoke(value);
    EnterState(value);
}

void Game::EnterState(States value) {
    DataManager* data = dataManager();
    switch (value) {
    case States::Home:
        HideAllMenus();
        if (menuHome) menuHome->Display();
        Reset();
        if (menuHome && menuHome->bonusMenu) menuHome->bonusMenu->Display();
        break;
    case States::Playing:
        bridge::GameStarted(data ? data->GetLevel() : DataManager::DEFAULT_LEVEL);
        HideAllMenus();
        if (menuGame) menuGame->Display();
        break;
    case States::Lose:
        bridge::GameFinished(data ? data->GetLevel() : DataManager::DEFAULT_LEVEL, false);
        HideAllMenus();
        if (menuLose) menuLose->Display();
        break;
    case States::Win:
        if (ResourcesManager* rm = resourcesManager()) rm->mapLast = nullptr;
        // Must come before NextLevel so that the level just won is reported: winning level 5
        // reports 5 and then stores 6.
        bridge::GameFinished(data ? data->GetLevel() : DataManager::DEFAULT_LEVEL, true);
        if (data) data->NextLevel();
        HideAllMenus();
        if (menuWin) menuWin->Display();
        // Uses the map of the level just won, which stays in place until Home calls Reset.
        // BakeNextLevel has to follow, since its choice depends on both counts.
        if (data && map && map->isBoss) data->SetBossLevel(data->BossLevel() + 1);
        BakeNextLevel();
        break;
    case States::None:
        break;
    }
}

// The next level is known from the win on (the level and boss counts are final), unless it is
// a random one, and its navigation bake is the longest part of building it: it runs on a
// worker while the win screen shows.
void Game::BakeNextLevel() {
    ResourcesManager* rm = resourcesManager();
    if (const engine::Template* next = rm ? rm->PeekMap() : nullptr)
        engine::NavMesh::BakeAhead(*next, transform());
}

void Game::Reset() {
    if (map) engine::Destroy(map->gameObject());
    // Cleared at once so that every failure below leaves map null instead of pointing at the
    // destroyed level.
    map = nullptr;
    ResourcesManager* rm = resourcesManager();
    const engine::Template* tpl = rm ? rm->GetMap() : nullptr;
    if (!tpl) {
        DataManager* data = dataManager();
        engine::Debug::LogError("Game: no level template for level " +
                                std::to_string(data ? data->GetLevel() : DataManager::DEFAULT_LEVEL) +
                                " (see the errors above); the home screen stays without a level");
        return;
    }
    engine::GameObject* level = engine::InstantiateTemplate(*tpl, transform());
    if (!level) {
        engine::Debug::LogError("Game: the level template '" + tpl->path + "' (" + tpl->file +
                                ") could not be instantiated");
        return;
    }
    map = level->GetComponent<Map>();
    if (!map) {
        engine::Debug::LogError("Game: the level template '" + tpl->path + "' (" + tpl->file +
                                ") has no Map component at its root; it is not used");
        engine::Destroy(level);
    }
}

void Game::HideAllMenus() {
    if (menuHome) menuHome->Hide();
    if (menuGame) menuGame->Hide();
    if (menuLose) menuLose->Hide();
    if (menuWin) menuWin->Hide();
}

// Only the first result counts: once Win or Lose has left Playing, a second call in the same frame
// plays no sound and changes nothing.
void Game::EndGame(const char* sound, States value) {
    if (_state != States::Playing) return;
    services::PlayEffect(sound);
    SetState(value);
    ResetEnemyUI();
}

void Game::Win() {
    EndGame("Win", States::Win);
}
void Game::Lose() {
    EndGame("Lose", States::Lose);
}

// Raises the total and sends both counts, kills first: with three enemies added and one killed,
// listeners receive (1, 3).
void Game::AddAnEnemy() {
    ++_maxEnemy;
    updateDelegate.Invoke(_killnumber, _maxEnemy);
}

void Game::MobHaveBeenKilled() {
    ++_killnumber;
    updateDelegate.Invoke(_killnumber, _maxEnemy);
}

} // namespace Morvane
