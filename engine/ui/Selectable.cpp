#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonText.h"
#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiCall::Describe(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("component", component);
    v.Field("method", method);
    v.Field("argument", argument);
}

void UiCall::Invoke() const {
    GameObject* go = target.get();
    std::string what = component + "." + method;
    if (!go) {
        Debug::LogError("[UI] bound call " + what + ": its target object is gone");
        return;
    }
    Component* c = ComponentRegistry::FindOn(go, component);
    // The lookup is tried only when the component was found, so a null fn covers both failures and
    // one message serves them.
    const MethodFn* fn = c ? ComponentRegistry::FindMethod(component, method) : nullptr;
    if (!fn) {
        Debug::LogError("[UI] bound call " + what + " not found on " + go->Path());
        return;
    }
    Json args = Json::array();
    if (!argument.empty()) {
        Json a;
        args.push_back(ParseJson(argument, a, "", nullptr) ? a : Json(argument)); // a bare word is a string
    }
    (*fn)(*c, args);
}

void Selectable::Describe(FieldVisitor& v) {
    v.Field("interactable", interactable);
    v.Field("targetGraphic", targetGraphic);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("pressScale", pressScale);
    v.Bound("pressScale", pressScale, 0.5f, 1.5f);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable && _groupInteractable && isActiveAndEnabled();
}

void Selectable::OnPointerDown(Vec2) {
    ++_pressCount;
    _pointerOver = true;
}
void Selectable::OnPointerDrag(Vec2, bool over) {
    _pointerOver = over;
}
void Selectable::OnPointerUp(Vec2, bool) {
    // Held at zero, so a release without a matching press can't push the count negative and
    // swallow the next press. With two pointers down, the first release leaves 1 and the widget
    // stays held.
    _pressCount = std::max(0, _pressCount - 1);
    if (_pressCount == 0) _pointerOver = false;
}
void Selectable::OnPointerCancel() {
    _pressCount = std::max(0, _pressCount - 1);
    if (_pressCount == 0) _pointerOver = false;
}

void Selectable::ApplyLook() {
    if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>(); // added after the widget
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Disabled wins over pressed: a widget switched off in mid-press shows the disabled colour.
    g->SetTint(!IsInteractable() ? disabledColor : pressed() ? pressedColor : normalColor);
}

void Selectable::AnimatePress(float dt) {
    if (pressScale == 1 && _press == 1) return;
    constexpr float STIFFNESS = 900, DAMPING = 22;
    float target = pressed() && IsInteractable() ? pressScale : 1;
    float before = _press;
    // Small steps keep the spring stable on a slow frame.
    for (float left = std::min(dt, 0.1f); left > 0; left -= 1.f / 240) {
        float h = std::min(left, 1.f / 240);
        _pressSpeed += (STIFFNESS * (target - _press) - DAMPING * _pressSpeed) * h;
        _press += _pressSpeed * h;
    }
    if (std::abs(_press - 1) < 1e-3f && std::abs(_pressSpeed) < 1e-2f && target == 1) {
        _press = 1;
        _pressSpeed = 0;
    }
    if (before == _press || before <= 0) return;
    Transform* t = transform();
    Vec3 s = t->localScale();
    float k = _press / before;
    t->SetLocalScale(Vec3(s.x * k, s.y * k, s.z));
}

void Button::Describe(FieldVisitor& v) {
    Selectable::Describe(v);
    v.Field("onClick", onClickCalls);
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    for (const UiCall& c : onClickCalls)
        c.Invoke();
    onClick.Invoke();
    OnAnyClick().Invoke(*this);
    return true;
}

Event<Button&>& Button::OnAnyClick() {
    static Event<Button&> event;
    return event;
}

void Button::OnPointerUp(Vec2 p, bool over) {
    // Read before the base call, which lowers the count: with one pointer it goes from 1 to 0 and
    // pressed() would then be false.
    bool wasPressed = pressed();
    Selectable::OnPointerUp(p, over);
    if (wasPressed && over) Click();
}

void Slider::Describe(FieldVisitor& v) {
    Selectable::Describe(v);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("wholeNumbers", wholeNumbers);
    v.Field("value", _value);
    v.Field("fillRect", fillRect);
    v.Field("handleRect", handleRect);
}

void Slider::Awake() {
    Selectable::Awake();
    _value = Clamped(_value);
    UpdateVisuals();
}

float Slider::Clamped(float v) const {
    // std::clamp needs lo <= hi, so a reversed range is put in order first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Clamped(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float old = _value;
    SetValueWithoutNotify(v);
    // Compared after clamping: at 1 in a 0 to 1 range, setting 5 stores 1 again and raises
    // nothing.
    if (_value != old) onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. A reversed range works too: from 10 to 0, a value of 7.5
    // gives -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0 : std::clamp((_value - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin.x = 0;
        f->anchorMax.x = t;
    }
    if (RectTransform* h = handleRect.get()) h->anchorMin.x = h->anchorMax.x = t;
}

void Slider::SetFromScreen(Vec2 p) {
    RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt || !IsInteractable()) return;
    // The rectangle is in local units, so the pointer is brought there first. With r.x = -100 and
    // r.w = 200, a local x of 50 gives 0.75.
    Vec4 local = glm::inverse(transform()->localToWorldMatrix()) * Vec4(p, 0, 1);
    const UiRect& r = rt->rect();
    if (r.w > 0) SetNormalizedValue(std::clamp((local.x - r.x) / r.w, 0.f, 1.f));
}

void Slider::OnPointerDown(Vec2 p) {
    Selectable::OnPointerDown(p);
    SetFromScreen(p);
}

void Slider::OnPointerDrag(Vec2 p, bool over) {
    Selectable::OnPointerDrag(p, over);
    // `over` isn't consulted, so the value keeps following a pointer that has left the widget,
    // held at the ends.
    SetFromScreen(p);
}

} // namespace engine
