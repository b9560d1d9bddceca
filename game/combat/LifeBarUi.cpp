#include "game/combat/LifeBarUi.h"

#include <cmath>

#include "engine/core/DetailFocus.h"
#include "engine/render/RenderComponents.h"
#include "game/flow/Cam.h"

namespace Morvane {

void LifeBarUi::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_image", _image);
    v.Field("fillAmount", _fillAmount);
    v.Field("_fullWidth", _fullWidth);
    v.Field("_keptEdge", _keptEdge);
}

void LifeBarUi::Awake() {
    MVBehaviour::Awake();
    _image = gameObject()->GetComponent<engine::MeshRenderer>();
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
    if (camera) p->LookAt(camera->transform()->position());
}

void LifeBarUi::UpdateUI(float value) {
    // NaN (a fighter without maximum health) reads as empty too.
    _fillAmount = std::isnan(value) ? 0.f : engine::Clamp01(value);
    ApplyFill();
}

void LifeBarUi::ApplyFill() {
    engine::Transform* t = transform();
    const float width = _fullWidth * _fillAmount;
    engine::Vec3 scale = t->localScale();
    engine::Vec3 pos = t->localPosition();
    scale.x = width;
    pos.x = _keptEdge - width * 0.5f;
    t->SetLocalScale(scale);
    t->SetLocalPosition(pos);
    // A zero-width quad is left undrawn rather than drawn degenerate.
    if (engine::MeshRenderer* r = _image.get()) r->SetEnabled(_fillAmount > 0);
}

} // namespace Morvane
