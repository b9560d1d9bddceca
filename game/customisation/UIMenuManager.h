#pragma once
// UIMenuManager: the home screen's menu states (choosing, customising, playing) and the stand
// dinosaur shown at the level's spawn point. It swaps the stand dinosaur's body when the
// assembly screen asks, works out the stats the body gives, shows them on the stats panel,
// and starts a game by copying the stand dinosaur into the level as the look of the user's
// dinosaur.
//
// StatsUi: the three stat sliders (life, damage, speed). UIMenuManagerDummy: an inert
// companion that holds references for the editor.
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "game/customisation/CustomPartData.h"
#include "game/flow/Game.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class UIMenuManagerDummy;

class StatsUi : public MVBehaviour {
public:
    DINO_COMPONENT(StatsUi, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Sets as many of the three sliders as the list holds.
    void UpdateStats(float life, float damage, float speed);
    engine::Slider* slider(size_t i) const { return i < _sliderList.size() ? _sliderList[i].get() : nullptr; }

    // Seconds a fill takes to run most of the way to a new value.
    static constexpr float FILL_TIME = 0.35f;
    static float ShownFill(float shown, float target, float dt);
    void Awake() override;
    void LateUpdate() override;
    engine::RectTransform* fill(size_t i) const { return i < _fills.size() ? _fills[i].get() : nullptr; }

private:
    std::vector<engine::Ref<engine::Slider>> _sliderList;
    std::vector<engine::Ref<engine::RectTransform>> _fills;
    std::vector<float> _shown; // each fill's drawn share, -1 before the first frame
};

class UIMenuManager : public MVBehaviour {
public:
    DINO_COMPONENT(UIMenuManager, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    enum class StateMenu { DINO_PICK = 0, DINO_CUSTOM = 1, GAME = 2, NONE = 3 };
    static const engine::EnumNames& StateMenuNames();

    // The stats a body gives before the body's own preset (and the speed when no stats panel
    // ever ran the presets).
    static constexpr float DEFAULT_LIFE = 600;
    static constexpr float DEFAULT_DAMAGE = 1;
    static constexpr float DEFAULT_SPEED = 20;
    static constexpr float PRESET_BASE_SPEED = 25;
    static constexpr float LIFE_SCALE = 0.3f, DAMAGE_SCALE = 1.5f, SPEED_SCALE = 0.8f;
    // The copy of the stand dinosaur goes into the level this long after the play press.
    static constexpr float START_DELAY = 0.1f;
    // The display stand below this object (optional).
    static constexpr const char* STAGE = "Stage";

    // Raised after every body change with the new body object.
    engine::Event<engine::GameObject*> delegateDinosaurChange;
    // The stand dinosaur: the child "Dinosaur"; the current body lives inside it.
    engine::Ref<engine::GameObject> _currentBaseDino;

    void Awake() override;

    void ChangeState(StateMenu state);
    void ChangeState(int state) { ChangeState(StateMenu(state)); }
    void ChangeBody(const CustomPartData& data);
    void AdaptStats(int key);
    engine::GameObject* GetCurrentDino() const { return _currentBaseDino.get(); }
    void ResetActiveObjects(Game::States state);

    StateMenu currentState() const { return _currentState; }
    float life() const { return _life; }
    float damageMul() const { return _damageMul; }
    float speed() const { return _speed; }
    engine::GameObject* gameplay() const { return _game.get(); }
    // Scenes built in code name the stats panel here.
    void SetStatsUI(StatsUi* stats) { _statsUI = stats; }

private:
    void StartGame();

    engine::Ref<UIMenuManagerDummy> _dummyRef;
    engine::Ref<StatsUi> _statsUI;
    engine::Ref<engine::GameObject> _game;
    StateMenu _currentState = StateMenu::NONE;
    float _life = DEFAULT_LIFE;
    float _damageMul = DEFAULT_DAMAGE;
    float _speed = DEFAULT_SPEED;
    // Between a press on play and the start of the game.
    bool _startPending = false;
};

class UIMenuManagerDummy : public MVBehaviour {
public:
    DINO_COMPONENT(UIMenuManagerDummy, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    engine::Ref<engine::GameObject> UIForDinoChoose;
    engine::Ref<engine::GameObject> UIForDinoCustom;

    void StateHasBeenChanged(UIMenuManager::StateMenu) {}
    void SetEnableTrex(bool) {}

private:
    engine::Ref<engine::GameObject> _uiTrexToUnlock;
};

} // namespace Morvane
