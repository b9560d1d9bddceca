#include "game/combat/LifeBarUi.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DetailFocus.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"
#include "game/flow/Cam.h"

namespace Morvane {

void LifeBarUi::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_image", _image);
    v.Field("fillAmount", _fillAmount);
    v.Field("_fullWidth", _fullWidth);
    v.Field("_keptEdge", _keptEdge);
    v.Field("hiddenUntilHurt", hiddenUntilHurt);
}

void LifeBarUi::Awake() {
    MVBehaviour::Awake();
    _image = gameObject()->GetComponent<engine::MeshRenderer>();
    if (engine::Transform* parent = transform()->parent())
        if (engine::Transform* trail = parent->Find("Lost"))
            _trail = trail->gameObject()->GetComponent<engine::MeshRenderer>();
    _lost.Reset(_fillAmount);
    // A copied bar keeps the full geometry of its original, whatever its fill.
    if (_fullWidth < 0) {
        engine::Transform* t = transform();
        _fullWidth = t->localScale().x;
        _keptEdge = t->localPosition().x + _fullWidth * 0.5f;
    }
    ApplyFill();
}

engine::Transform* LifeBarUi::pivot() const {
    engine::Transform* parent = transform()->parent();
    return parent ? parent->parent() : nullptr;
}

void LifeBarUi::Update() {
    MVBehaviour::Update();
    if (_trail && _lost.amount != _fillAmount) StepTrail();
    // Far from the detail focus a bar is off screen or tiny: it turns on its turns only, and
    // in between neither it nor its hierarchy is touched (whether it is far is looked at
    // again on its turns).
    const bool turn = engine::DetailFocus::OnTurn(GetInstanceID(), FAR_TURN_INTERVAL);
    if (_far && !turn) return;
    engine::Transform* p = pivot();
    if (!p) return;
    engine::Transform* owner = p->parent() ? p->parent() : p;
    _far = engine::DetailFocus::IsFar(owner->position());
    if (_far && !turn) return;
    engine::Camera* camera = nullptr;
    if (Cam* c = cam()) camera = c->mvCamera.get();
    if (!camera) camera = engine::Camera::main();
    if (!camera) return;
    const engine::Vec3 eye = camera->transform()->position();
    p->LookAt(eye);
    const float share = ShareAt(glm::distance(eye, p->position()));
    p->SetLocalScale(engine::Vec3(share));
}

float LifeBarUi::ShareAt(float distance) {
    return std::clamp(distance / EVEN_DISTANCE, LEAST_SHARE, 1.f);
}

void LifeBarUi::UpdateUI(float value) {
    // NaN (a fighter without maximum health) reads as empty too.
    const float before = _fillAmount;
    _fillAmount = std::isnan(value) ? 0.f : engine::Clamp01(value);
    if (_fillAmount < before) {
        _lost.Blow();
        _hurt = true;
    }
    ApplyFill();
}

void LifeBarUi::StepTrail() {
    _lost.Step(_fillAmount, engine::Time::unscaledDeltaTime());
    Fit(_trail->transform(), _lost.amount);
    _trail->SetEnabled(_lost.amount > 0 && shown());
}

void LifeBarUi::Fit(engine::Transform* quad, float amount) const {
    const float width = _fullWidth * amount;
    engine::Vec3 scale = quad->localScale();
    engine::Vec3 pos = quad->localPosition();
    scale.x = width;
    pos.x = _keptEdge - width * 0.5f;
    quad->SetLocalScale(scale);
    quad->SetLocalPosition(pos);
}

void LifeBarUi::ApplyFill() {
    Fit(transform(), _fillAmount);
    // A zero-width quad is left undrawn rather than drawn degenerate; an empty bar's frame
    // and trail go with it, and so does a bar still waiting for its first blow.
    const bool on = shown();
    if (engine::MeshRenderer* r = _image.get()) r->SetEnabled(on);
    if (engine::Transform* frame = transform()->parent())
        if (auto* back = frame->gameObject()->GetComponent<engine::MeshRenderer>()) back->SetEnabled(on);
    if (_trail && !on) _trail->SetEnabled(false);
}

bool LifeBarUi::shown() const {
    return _fillAmount > 0 && (_hurt || !hiddenUntilHurt);
}

} // namespace Morvane
