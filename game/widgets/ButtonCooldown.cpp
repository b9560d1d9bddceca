#include "game/widgets/ButtonCooldown.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"

namespace Morvane {

void ButtonCooldown::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_cooldown", _cooldown);
    v.Field("_resetOnStateChange", _resetOnStateChange);
    v.Field("_imagesFill", _imagesFill);
    v.Field("_imagesTransparent", _imagesTransparent);
    v.Field("_seconds", _seconds);
    v.Field("_time", _time);
    v.Field("_coolingDown", _coolingDown);
}

void ButtonCooldown::Awake() {
    MVBehaviour::Awake();
    if (_resetOnStateChange)
        if (Game* g = game())
            g->onStateChange.AddListener(this, [this](Game::States s) { ResetCooldown(s); });
}

void ButtonCooldown::Start() {
    MVBehaviour::Start();
    _button = gameObject()->GetComponent<engine::Button>();
    if (_button) _button->interactable = true;
    // Starting at the full period keeps Update from sweeping the fills before any press.
    _time = _cooldown;
}

void ButtonCooldown::OnClickCooldown() {
    if (_button) _button->interactable = false;
    _coolingDown = true;
    _time = 0;
    ScaleAlpha(1.f / DIM);
    ShowSeconds();
}

void ButtonCooldown::ResetCooldown(Game::States) {
    _time = _cooldown;
    SetFills(1);
    ShowSeconds();
}

void ButtonCooldown::ShowSeconds() {
    if (!_seconds) return;
    float left = _cooldown - _time;
    _seconds->text = left > 0 ? std::to_string(int(std::ceil(left - 1e-4f))) : "";
}

void ButtonCooldown::Update() {
    MVBehaviour::Update();
    if (_time < _cooldown) {
        _time += engine::Time::deltaTime();
        SetFills(_time * (1.f / _cooldown));
        ShowSeconds();
    } else if (_coolingDown) {
        ShowSeconds();
        ScaleAlpha(DIM);
        _coolingDown = false;
        if (_button) _button->interactable = true;
    }
}

void ButtonCooldown::SetFills(float amount) {
    for (auto& image : _imagesFill)
        if (image) image->fillAmount = amount;
}

void ButtonCooldown::ScaleAlpha(float factor) {
    for (auto& image : _imagesTransparent)
        if (image) image->color.a *= factor;
}

} // namespace Morvane
