/*
 * Defines the references shared by the game components and the helpers built on them. Delayed
 * actions and the keyboard wait both run on the scheduler of the object's world, so the component
 * must sit on an object in a world when they are called. The quit flag must be set before
 * destruction for the shutdown path to skip the OnDestroyNotQuitting hook.
 */
#include "game/frame/MVBehaviour.h"

#include "engine/core/Screen.h"
#include "game/frame/MVManager.h"

namespace Morvane {

engine::Ref<Game> MVBehaviour::GAME;
engine::Ref<DataManager> MVBehaviour::DATAMANAGER;
engine::Ref<ResourcesManager> MVBehaviour::RESOURCESMANAGER;
engine::Ref<MVManager> MVBehaviour::MVMANAGER;
engine::Ref<Player> MVBehaviour::PLAYER;
engine::Ref<Cam> MVBehaviour::CAM;

bool MVBehaviour::IsInit() const {
    // The hub is not part of this test, so a true result says nothing about mvManager().
    return GAME.IsAlive() && DATAMANAGER.IsAlive() && RESOURCESMANAGER.IsAlive() && PLAYER.IsAlive() &&
           CAM.IsAlive();
}

void MVBehaviour::Awake() {
    // If the hub is not awake yet this stores null, and the next component to wake tries again.
    if (!MVMANAGER) MVMANAGER = MVManager::instance.get();
}

void MVBehaviour::OnApplicationQuit() {
    isQuitting = true;
}

void MVBehaviour::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

void MVBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    gameObject()->world()->scheduler().Invoke(this, delay, std::move(lambda), unscaleTIme);
}

float MVBehaviour::ScreenScaleW() {
    // A width of 1248 gives 1, and 624 gives 0.5.
    return float(engine::Screen::width()) / 1248.f;
}
float MVBehaviour::ScreenScaleH() {
    return float(engine::Screen::height()) / 2688.f;
}

void MVBehaviour::OpenKeyboard(std::function<void(std::string)> action, const std::string& text,
                               engine::KeyboardType type, bool autocorrection, bool multiline, bool secure,
                               bool alert, const std::string& textPlaceholder, int characterLimit) {
    _keyboardAction = std::move(action);
    _keyboard = engine::TouchScreenKeyboard::Open(text, type, autocorrection, multiline, secure, alert,
                                                  textPlaceholder, characterLimit);
    if (!_keyboard) return;
    // The routine holds its own copy because a later OpenKeyboard call replaces _keyboard.
    auto keyboard = _keyboard;
    // Once per frame: wait while the keyboard is up; only a confirmed text reaches the action.
    gameObject()->world()->scheduler().StartRoutine(this, [this, keyboard] {
        if (keyboard->active()) return true;
        if (keyboard->status() == engine::TouchScreenKeyboard::Status::Done && _keyboardAction)
            _keyboardAction(keyboard->text());
        // The action may itself have opened another keyboard; the comparison keeps that newer
        // request from being dropped.
        if (_keyboard == keyboard) _keyboard.reset();
        return false;
    });
}

void MVBehaviour::ResetSharedReferences() {
    GAME = engine::Ref<Game>();
    DATAMANAGER = engine::Ref<DataManager>();
    RESOURCESMANAGER = engine::Ref<ResourcesManager>();
    MVMANAGER = engine::Ref<MVManager>();
    PLAYER = engine::Ref<Player>();
    CAM = engine::Ref<Cam>();
}

} // namespace Morvane
