#include "game/customisation/UIMenuManager.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/combat/Player.h"
#include "game/customisation/StandStage.h"
#include "game/services/GameServices.h"

namespace Morvane {

namespace {

// Indexed by the value of StateMenu, so the order here must follow the enum.
constexpr const char* STATE_MENU_NAMES[] = {"DINO_PICK", "DINO_CUSTOM", "GAME", "NONE"};

struct StatPreset {
    int key;
    float life, damage, speed; // the values the body sets (before scaling)
    // Slider positions are set by hand, not computed: 600 life shows as 0.4, 800 as 0.65 and 1000
    // as 0.9. Changing a stat therefore does not move its slider.
    float sliderLife, sliderDamage, sliderSpeed;
};

// Bodies not listed keep the base values and leave the sliders alone.
constexpr float BASE_LIFE = UIMenuManager::DEFAULT_LIFE;
constexpr float BASE_DAMAGE = UIMenuManager::DEFAULT_DAMAGE;
// Times SPEED_SCALE this gives 25 * 0.8 = 20, the same speed as DEFAULT_SPEED, which is already in
// scaled terms.
constexpr float BASE_SPEED = UIMenuManager::PRESET_BASE_SPEED;
constexpr StatPreset PRESETS[] = {
    {1000, BASE_LIFE, BASE_DAMAGE, 35, 0.4f, 0.4f, 0.9f},
    {1001, 1000, BASE_DAMAGE, BASE_SPEED, 0.9f, 0.4f, 0.4f},
    {1002, BASE_LIFE, 1.25f, BASE_SPEED, 0.4f, 0.9f, 0.4f},
    {1003, BASE_LIFE, 1.125f, 30, 0.4f, 0.65f, 0.65f},
    {1004, 800, 1.125f, BASE_SPEED, 0.65f, 0.65f, 0.4f},
    {1005, 800, BASE_DAMAGE, 30, 0.65f, 0.4f, 0.65f},
    {1006, 850, 1.3f, 32, 0.85f, 0.85f, 0.85f},
};

} // namespace

const engine::EnumNames& UIMenuManager::StateMenuNames() {
    static const engine::EnumNames names{STATE_MENU_NAMES};
    return names;
}

// Stats panel

void StatsUi::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_sliderList", _sliderList);
}

// Values go to the sliders by position, so the list must be ordered life, damage, speed. A short
// list or an empty slot is skipped without error.
void StatsUi::UpdateStats(float life, float damage, float speed) {
    const float values[] = {life, damage, speed};
    for (size_t i = 0; i < 3 && i < _sliderList.size(); ++i)
        if (_sliderList[i]) _sliderList[i]->SetValue(values[i]);
}

// The sliders take their values at once; their fills, taken over from them, run there on
// real time.
void StatsUi::Awake() {
    MVBehaviour::Awake();
    for (const engine::Ref<engine::Slider>& slider : _sliderList) {
        _fills.emplace_back(slider ? slider->fillRect.get() : nullptr);
        if (slider) slider->fillRect = nullptr;
        _shown.push_back(-1);
    }
}

void StatsUi::LateUpdate() {
    MVBehaviour::LateUpdate();
    const float dt = engine::Time::unscaledDeltaTime();
    for (size_t i = 0; i < _fills.size() && i < _sliderList.size(); ++i) {
        engine::Slider* slider = _sliderList[i].get();
        engine::RectTransform* fill = _fills[i].get();
        if (!slider || !fill) continue;
        _shown[i] = ShownFill(_shown[i], slider->normalizedValue(), dt);
        fill->anchorMin.x = 0;
        fill->anchorMax.x = _shown[i];
    }
}

// From `shown` towards `target`, most of the way in FILL_TIME; a first call starts there.
float StatsUi::ShownFill(float shown, float target, float dt) {
    if (shown < 0) return target;
    const float next = target + (shown - target) * std::exp(-dt * 3.f / FILL_TIME);
    return std::abs(next - target) < 1e-3f ? target : next;
}

void UIMenuManagerDummy::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("UIForDinoChoose", UIForDinoChoose);
    v.Field("UIForDinoCustom", UIForDinoCustom);
    v.Field("_uiTrexToUnlock", _uiTrexToUnlock);
}

// Home menu states

void UIMenuManager::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_dummyRef", _dummyRef);
    v.Field("_statsUI", _statsUI);
    v.Field("_currentBaseDino", _currentBaseDino);
    v.Field("_game", _game);
    v.Field("_currentState", _currentState, StateMenuNames());
    v.Field("_life", _life);
    v.Field("_damageMul", _damageMul);
    v.Field("_speed", _speed);
}

void UIMenuManager::Awake() {
    MVBehaviour::Awake();
    engine::Transform* dino = transform()->Find("Dinosaur");
    engine::Transform* gameplay = transform()->Find("Gameplay");
    _currentBaseDino = dino ? dino->gameObject() : nullptr;
    _game = gameplay ? gameplay->gameObject() : nullptr;
    if (!dino) engine::Debug::LogError("UIMenuManager: no child \"Dinosaur\" under " + gameObject()->Path());
    if (!gameplay)
        engine::Debug::LogError("UIMenuManager: no child \"Gameplay\" under " + gameObject()->Path());
    // Must come after both children are looked up, because ChangeState skips null references and
    // would leave their visibility untouched.
    ChangeState(StateMenu::DINO_PICK);
    if (Game* game = GAME.get())
        game->onStateChange.AddListener(this, [this](Game::States s) { ResetActiveObjects(s); });
}

void UIMenuManager::ResetActiveObjects(Game::States state) {
    if (state == Game::States::Home) ChangeState(StateMenu::DINO_PICK);
}

void UIMenuManager::ChangeState(StateMenu state) {
    _currentState = state;
    switch (state) {
    case StateMenu::DINO_PICK:
        if (_currentBaseDino) _currentBaseDino->SetActive(true);
        if (_game) _game->SetActive(false);
        break;
    case StateMenu::DINO_CUSTOM:
        if (_game) _game->SetActive(false);
        break;
    case StateMenu::NONE:
        break;
    case StateMenu::GAME: {
        // A second press on play while the start waits would start a second game on top.
        if (_startPending) break;
        Game* game = GAME.get();
        // The previous game's dinosaur goes away at the press, before the delayed StartGame stores
        // a new one in playerDino.
        if (game && game->playerDino) engine::Destroy(game->playerDino.get());
        _startPending = true;
        InvokeCallback(START_DELAY, [this] { StartGame(); });
        break;
    }
    }
}

void UIMenuManager::StartGame() {
    _startPending = false;
    Game* game = GAME.get();
    // A part still popping on the stand is worn at its own size.
    if (engine::Transform* stage = transform()->Find(STAGE))
        if (auto* dressing = stage->gameObject()->GetComponent<StandStage>()) dressing->Finish();
    engine::GameObject* look = _currentBaseDino ? engine::Clone(_currentBaseDino.get()) : nullptr;
    if (look) {
        look->name += std::to_string(engine::Random::Range(0, 10000));
        look->transform()->SetEulerAngles(engine::Vec3(0));
        look->transform()->SetLocalPosition(engine::Vec3(0));
    }
    if (game) {
        game->playerDino = look;
        game->SetState(Game::States::Playing);
    }
    if (_currentBaseDino) _currentBaseDino->SetActive(false);
    if (_game) _game->SetActive(true);
    if (Player* player = PLAYER.get()) {
        player->SetPlayerStats(_life, _damageMul, _speed);
        if (player->Babies()) player->PopBabies();
    }
}

// Without a stand only the sound plays: no body is made and the stats stay as they were.
void UIMenuManager::ChangeBody(const CustomPartData& data) {
    services::PlayEffect("SelectChange", 1.f, engine::Random::Range(0.8f, 1.2f),
                         std::to_string(GetInstanceID()), 0.03f);
    engine::GameObject* stand = _currentBaseDino.get();
    if (!stand) return;
    if (stand->transform()->childCount() > 0) {
        // The search includes inactive children, so a hidden body is found and removed too.
        if (auto* oldBody = stand->GetComponentInChildren<engine::Animator>(true)) {
            engine::Destroy(oldBody->gameObject());
        } else {
            // A body model without an animation controller is still replaced, not stacked.
            engine::Debug::LogWarning("UIMenuManager: the body in " + stand->Path() + " has no Animator");
            for (engine::Transform* child : stand->transform()->children())
                engine::Destroy(child->gameObject());
        }
    }
    engine::GameObject* body = engine::InstantiateTemplate(data.Prefab().path, stand->transform());
    // Listeners run before AdaptStats, so life(), damageMul() and speed() still give the previous
    // body's values inside the callback.
    if (body && delegateDinosaurChange.ListenerCount() > 0) delegateDinosaurChange.Invoke(body);
    AdaptStats(data.Key());
}

// Starts from the base values every time, so presets never add up over several body changes.
// Without a stats panel it returns early and the stored stats do not change.
void UIMenuManager::AdaptStats(int key) {
    if (!_statsUI) return;
    _life = BASE_LIFE;
    _damageMul = BASE_DAMAGE;
    _speed = BASE_SPEED;
    for (const StatPreset& p : PRESETS) {
        if (p.key != key) continue;
        _life = p.life;
        _damageMul = p.damage;
        _speed = p.speed;
        _statsUI->UpdateStats(p.sliderLife, p.sliderDamage, p.sliderSpeed);
        break;
    }
    // Scaling applies to listed and unlisted bodies alike. Key 1006 gives life 850 * 0.3 = 255,
    // damage 1.3 * 1.5 = 1.95 and speed 32 * 0.8 = 25.6; an unlisted key gives 180, 1.5 and 20.
    _life *= LIFE_SCALE;
    _damageMul *= DAMAGE_SCALE;
    _speed *= SPEED_SCALE;
}

} // namespace Morvane
