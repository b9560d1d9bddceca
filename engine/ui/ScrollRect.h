#pragma once
// ScrollRect: a view onto a larger content rectangle, moved by dragging, with inertia and an
// elastic pull back at the ends. The normalised position runs from 0 (content's left or
// bottom edge at the view's) to 1 (its right or top edge at the view's). The content's
// extent is its own rectangle together with its active children's.
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"

namespace engine {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect final : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::ScrollRect; }
    DINO_COMPONENT(ScrollRect, UiComponent)
    void Describe(FieldVisitor& v) override;

    // The moving rectangle, a child of the viewport.
    Ref<RectTransform> content;
    // The visible window (this object's rectangle when unset).
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    float scrollSensitivity = 1;     // mouse wheel: SCROLL_STEP units per notch times this
    static constexpr float SCROLL_STEP = 60;
    // Raised once per frame in which the position changed, with the normalised position.
    Event<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetNormalizedPosition(Vec2 p);
    void SetHorizontalNormalizedPosition(float x) { SetAxis(0, x); }
    void SetVerticalNormalizedPosition(float y) { SetAxis(1, y); }
    Vec2 velocity() const { return _velocity; }
    void SetVelocity(Vec2 v) { _velocity = v; }
    void StopMovement() { _velocity = {0, 0}; }
    bool dragging() const { return _dragging; }

    // Pointer drags, in screen pixels (called by the UI system).
    void BeginDrag(Vec2 screenPos);
    void Drag(Vec2 screenPos);
    void EndDrag();
    // A mouse wheel turn (notches; y > 0 is away from the user).
    void Scroll(Vec2 notches);
    // One frame of inertia and springing back (unscaled time), then onValueChanged when moved.
    void Tick(float dt);

    // Content and view extents in the viewport's space (local units).
    UiRect ContentBounds() const;
    UiRect ViewBounds() const;

private:
    RectTransform* View() const;
    void SetAxis(int axis, float value);
    // How far the content must move to come back within the view.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentPosition(Vec2 p);
    Vec2 ScreenToView(Vec2 screenPos) const;

    Vec2 _velocity{0, 0};
    bool _dragging = false;
    Vec2 _pointerStart{0, 0};
    Vec2 _contentStart{0, 0};
    Vec2 _prevPosition{0, 0};
    UiRect _prevContent, _prevView;
    bool _hasPrev = false;
};

// The damped spring every elastic UI movement uses: moves `current` toward `target`,
// arriving in about `smoothTime` seconds, carrying `velocity` between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

} // namespace engine
