#pragma once
// Pressable widgets. Selectable is the shared part (interactable switch, the colour looks
// laid over its target graphic); Button raises onClick when a press is released over it;
// Slider holds a value in [minValue, maxValue] shown by a fill rectangle and set by dragging.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class RectTransform;

// A call bound in data: an operation of a component on an object, by name (the driver's
// operations registry), with an optional JSON argument.
struct UiCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    std::string argument; // JSON text; empty for none
    void Describe(FieldVisitor& v);
    void Invoke() const;
};

class Selectable : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::Selectable; }
    DINO_ABSTRACT_COMPONENT(Selectable, UiComponent)
    void Describe(FieldVisitor& v) override;
    void Awake() override;

    bool interactable = true;
    // The graphic that shows the looks (defaults to the one on the same object).
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, enabled, active, and not switched off by a canvas group above it.
    bool IsInteractable() const;
    bool pressed() const { return _pressCount > 0 && _pointerOver; }

    // Pointer hooks, called by the UI system for pointers that started on this widget.
    virtual void OnPointerDown(Vec2 screenPos);
    virtual void OnPointerDrag(Vec2 screenPos, bool over);
    virtual void OnPointerUp(Vec2 screenPos, bool over);
    // The press was taken over (by a scroll view's drag) or its pointer vanished.
    virtual void OnPointerCancel();
    // Whether drags of a press on this widget stay with it (sliders) or go to a scroll view above.
    virtual bool HandlesDrag() const { return false; }

    // Colour look for the current state, applied to the target graphic.
    void ApplyLook();
    // Pressed, the widget sinks to `pressScale` of its size; let go, it springs back past its
    // size and settles (real time, so a paused game's buttons move too). 1 = stays still.
    float pressScale = 1;
    void AnimatePress(float dt);
    void SetGroupInteractable(bool on) { _groupInteractable = on; }

private:
    int _pressCount = 0;
    bool _pointerOver = false;
    bool _groupInteractable = true;
    float _press = 1, _pressSpeed = 0; // the spring's scale factor and its rate
};

class Button final : public Selectable {
public:
    DINO_COMPONENT(Button, Selectable)
    Button() { pressScale = 0.9f; }
    void Describe(FieldVisitor& v) override;

    Event<> onClick;
    // Calls bound in data, run before the listeners added in code.
    std::vector<UiCall> onClickCalls;

    // A click as if pressed and released by a pointer: nothing when not interactable.
    bool Click();
    // Raised after every button's click listeners (the game's click sound listens here).
    static Event<Button&>& OnAnyClick();
    void OnPointerUp(Vec2 screenPos, bool over) override;
};

class Slider final : public Selectable {
public:
    DINO_COMPONENT(Slider, Selectable)
    void Describe(FieldVisitor& v) override;
    void Awake() override;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Its right edge follows the value (anchorMax.x = normalised value).
    Ref<RectTransform> fillRect;
    // Optional knob, centred at the value.
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return _value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    // Moves the fill and the handle to the value.
    void UpdateVisuals();

    void OnPointerDown(Vec2 screenPos) override;
    void OnPointerDrag(Vec2 screenPos, bool over) override;
    bool HandlesDrag() const override { return true; }

private:
    float Clamped(float v) const;
    void SetFromScreen(Vec2 screenPos);
    float _value = 0;
};

} // namespace engine
