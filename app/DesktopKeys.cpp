#include "app/DesktopKeys.h"

#include "engine/input/Input.h"
#include "engine/input/Keyboard.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "game/widgets/UiJoystick.h"

namespace app {

using engine::Input;
using engine::KeyCode;

namespace {
// The buttons Escape presses, topmost dialogs first: the advertisement's close, the consent
// dialog's decline, the settings panel's close, the bonus offer's and the unlock's declines,
// and the in-game screen's back.
const char* const BACK_BUTTONS[] = {"AdClose", "Decline", "Close", "bNoThanks", "bLose", "bResume", "bBack"};

bool Held(KeyCode a, KeyCode b) {
    return Input::GetKey(a) || Input::GetKey(b);
}
} // namespace

engine::Vec2 DesktopKeys::HeldDirection() {
    engine::Vec2 d(float(Held(KeyCode::D, KeyCode::Right)) - float(Held(KeyCode::A, KeyCode::Left)),
                   float(Held(KeyCode::W, KeyCode::Up)) - float(Held(KeyCode::S, KeyCode::Down)));
    float length = glm::length(d);
    return length > 0 ? d / length : d;
}

void DesktopKeys::PreUpdate() {
    if (engine::TouchScreenKeyboard::Visible()) {
        Steer(engine::Vec2(0));
        return;
    }
    Steer(HeldDirection());
    if (Input::GetKeyDown(KeyCode::Escape)) PressBackButton();
    if (Input::GetKeyDown(KeyCode::Space)) PressIfInView("bSpell1");
    if (Input::GetKeyDown(KeyCode::LeftShift) || Input::GetKeyDown(KeyCode::RightShift))
        PressIfInView("bSpell2");
}

Morvane::UiJoystick* DesktopKeys::Joystick() {
    if (!_joystick) _joystick = _world.FindObjectOfType<Morvane::UiJoystick>(true);
    return _joystick.get();
}

void DesktopKeys::Steer(engine::Vec2 direction) {
    using Action = Morvane::UiJoystick::e_Action;
    Morvane::UiJoystick* stick = Joystick();
    bool shown = stick && stick->gameObject()->activeInHierarchy();
    if (shown && stick->isPan()) {
        _steering = false; // a finger took the stick over: its drag has the say
        return;
    }
    if (!shown || direction == engine::Vec2(0)) {
        // Letting go ends the keys' drag, as lifting a finger would; a hidden stick hears nothing.
        if (_steering && shown) stick->onMove.Invoke(engine::Vec2(0), Action::ENDED);
        _steering = false;
        return;
    }
    if (!_steering) stick->onMove.Invoke(engine::Vec2(0), Action::BEGAN);
    _steering = true;
    // A held key is a finger held at the rim: the dinosaur runs on towards it every frame.
    stick->onMove.Invoke(direction, Action::EXECUTING);
}

void DesktopKeys::PressBackButton() {
    for (const char* name : BACK_BUTTONS)
        if (PressIfInView(name)) return;
}

bool DesktopKeys::PressIfInView(const std::string& name) {
    _ui.Layout();
    for (engine::GameObject* go : _world.FindAllByName(name)) {
        if (!go->activeInHierarchy()) continue;
        auto* button = go->GetComponent<engine::Button>();
        auto* rect = go->GetComponent<engine::RectTransform>();
        if (!button || !rect || !button->IsInteractable()) continue;
        if (_ui.HitTest(rect->ScreenRect().center()).handler != button) continue;
        return button->Click();
    }
    return false;
}

} // namespace app
