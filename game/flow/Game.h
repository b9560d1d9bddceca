#pragma once
// Game: the state machine of a run. It announces every state change on onStateChange
// (listeners first, then its own work, so listeners still see the old level, level number
// and screens), shows the screen of each state, re-creates the level on every return home,
// advances the level and boss counters on a win and keeps the kill counter.
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "game/frame/Singletons.h"

namespace Morvane {

class Map;
class AMenu;
class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;
class FeaturesUnlock;

class Game : public MVSingleton<Game> {
public:
    DINO_COMPONENT(Game, MVSingleton<Game>)
    void Describe(engine::FieldVisitor& v) override;

    enum class States { None = 0, Home = 1, Playing = 2, Lose = 3, Win = 4 };
    static const engine::EnumNames& StateNames();
    static const char* StateName(States s);

    // Listeners run in subscription order, before the machine's own work for the new state.
    engine::Event<States> onStateChange;

    engine::Ref<MenuHome> menuHome;
    engine::Ref<MenuGame> menuGame;
    engine::Ref<MenuLose> menuLose;
    engine::Ref<MenuWin> menuWin;
    // The user's assembled dinosaur of the current game (set by the home menu).
    engine::Ref<engine::GameObject> playerDino;
    // The current level instance; replaced on every return home.
    engine::Ref<Map> map;
    // (currentKills, maxEnemy), for the in-game screen's counter.
    engine::Event<int, int> updateDelegate;

    States state() const { return _state; }
    void SetState(States value);

    // The unlock track in use (the A/B variant; the other one is removed at creation).
    template <class T = FeaturesUnlock> T* GetFeaturesUnlock() const {
        return dynamic_cast<T*>(_unlockAB.get());
    }
    bool AB_SlowerUnlocks() const { return true; }

    void Win();
    void Lose();
    void AddAnEnemy();
    void MobHaveBeenKilled();
    void TriggerUpdateUiKill() { updateDelegate.Invoke(_killnumber, _maxEnemy); }
    void ResetEnemyUI() { _maxEnemy = _killnumber = 0; }
    void Reset();
    void HideAllMenus();

    int maxEnemy() const { return _maxEnemy; }
    int killNumber() const { return _killnumber; }

    void Awake() override;
    void Start() override;

private:
    void EnterState(States value);
    void EndGame(const char* sound, States value);
    void BakeNextLevel();

    States _state = States::None;
    engine::Ref<MVBehaviour> _unlock;
    engine::Ref<MVBehaviour> _unlockAB;
    int _maxEnemy = 0;
    int _killnumber = 0;
};

} // namespace Morvane
