#include "game/widgets/UiJoystick.h"

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace Morvane {

void UiJoystick::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("isStatic", isStatic);
    v.Field("iBg", iBg);
    v.Field("iPoint", iPoint);
    v.Field("_isPan", _isPan);
    v.Field("_startPos", _startPos);
    v.Field("_pos", _pos);
}

void UiJoystick::Awake() {
    MVBehaviour::Awake();
    if (iBg) iBg->gameObject()->SetActive(false);
    _pan = std::make_unique<engine::PanGesture>();
    _pan->SetThreshold(0); // begin as soon as a finger touches the screen
    _pan->onStateChange.AddListener(this, [this](engine::PanGesture&) { OnPanStateChange(); });
    engine::Input::AddGesture(_pan.get());
}

// A finger lifted while the screen is closed (the game won or lost mid-drag) ends no drag:
// the drag is dropped here, so the next game does not show the base at the old spot. No end
// is raised: the dinosaur may be playing its death by then.
void UiJoystick::OnDisable() {
    MVBehaviour::OnDisable();
    _isPan = false;
    if (iBg) iBg->gameObject()->SetActive(false);
}

float UiJoystick::GetMaxDistance() const {
    return MAX_DISTANCE * ScreenScaleH();
}

void UiJoystick::OnPanStateChange() {
    if (!gameObject()->activeInHierarchy()) return;
    switch (_pan->state()) {
    case engine::PanGesture::State::Ended:
        if (!_isPan) return;
        _isPan = false;
        UpdateUI(e_Action::ENDED);
        break;
    case engine::PanGesture::State::Executing:
        _pos = _pan->focus();
        UpdateUI(e_Action::EXECUTING);
        break;
    case engine::PanGesture::State::Began:
        _isPan = true;
        _startPos = _pos = _pan->focus();
        UpdateUI(e_Action::BEGAN);
        break;
    default:
        break;
    }
}

void UiJoystick::UpdateUI(e_Action action) {
    if (iBg) iBg->gameObject()->SetActive(_isPan);
    float radius = GetMaxDistance();
    engine::Vec2 toFinger = _pos - _startPos;
    float length = glm::length(toFinger);
    if (!isStatic && length > radius) {
        // The centre trails exactly one radius behind the finger.
        _startPos = _pos - toFinger * (radius / length);
        toFinger = _pos - _startPos;
        length = radius;
    }
    PlaceAt(iBg.get(), _startPos);
    engine::Vec2 knob = length > radius ? toFinger * (radius / length) : toFinger;
    PlaceAt(iPoint.get(), _startPos + knob);
    onMove.Invoke(toFinger / ScreenScaleH() / MAX_DISTANCE, action);
}

void UiJoystick::PlaceAt(engine::Image* image, engine::Vec2 screenPos) {
    if (!image) return;
    if (auto* rect = image->gameObject()->GetComponent<engine::RectTransform>()) {
        // The base is hidden until the first drag, so it may never have been laid out; a move
        // made before its first layout would be overwritten by it.
        rect->ForceUpdate();
        rect->SetScreenPosition(screenPos);
    } else
        image->transform()->SetPosition({screenPos.x, screenPos.y, 0});
}

} // namespace Morvane
