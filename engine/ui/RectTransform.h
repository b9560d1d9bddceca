#pragma once
// RectTransform: the rectangle of a UI element, laid out inside its parent's rectangle.
//
// Canvas units, y up. The layout writes the element's local position into its Transform each
// frame, so world positions of UI elements are screen pixels (origin bottom-left, y up), the
// Transform's scale and z rotation apply to the element and its children, and code that moves
// the Transform (tweens, "put the stick base under the finger") moves the element: such a move
// is folded back into anchoredPosition at the next layout.
#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

namespace engine {

// An axis-aligned rectangle: min corner and size.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform final : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::RectTransform; }
    DINO_COMPONENT(RectTransform, UiComponent)
    void Describe(FieldVisitor& v) override;
    // Takes the Transform's position as the starting point, so that a move made before
    // the first layout (an element shown and placed in the same frame) is kept too.
    void Awake() override;

    // Anchors: fractions of the parent's rectangle. Equal anchors pin a point, different
    // ones stretch the element with the parent.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The element's own origin, as a fraction of its size (rotation and scale happen around it).
    Vec2 pivot{0.5f, 0.5f};
    // Size beyond the anchors' span (the plain size when the anchors are equal).
    Vec2 sizeDelta{100, 100};
    // Offset of the pivot from the anchor reference point.
    Vec2 anchoredPosition{0, 0};
    // A layout group under it leaves it where its own anchors put it (a backdrop, a frame).
    bool ignoreLayout = false;

    // Local rectangle, relative to the pivot (as of the last layout).
    const UiRect& rect() const { return _rect; }
    // Whether a layout has computed rect() yet.
    bool rectValid() const { return _rectValid; }
    // Screen rectangle in pixels, y up: the bounding box of the four corners.
    UiRect ScreenRect() const;
    // The four corners in screen pixels, y up: bottom-left, top-left, top-right, bottom-right.
    void GetScreenCorners(Vec2 out[4]) const;
    // The pivot's screen position (pixels, y up).
    Vec2 ScreenPosition() const;
    // Moves the element so that its pivot sits at this screen point.
    void SetScreenPosition(Vec2 screenPx);
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Stretch over the whole parent.
    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {0, 0};
    }

    // Layout of this element inside a parent rectangle (local to the parent's pivot); writes
    // the Transform's local position. Called by the UI system, parents before children.
    void LayoutIn(const UiRect& parentRect);
    // Lays this element and its subtree out again from the parent's last rectangle (after a
    // change that must be read back within the same frame).
    void ForceUpdate();
    // The rectangle a child is laid out in: this element's rectangle (or, for a plain
    // object without RectTransform, its parent's).
    static UiRect ParentRectOf(Transform* t);

    // A root canvas's rectangle: the whole screen in canvas units, centred on the pivot.
    void SetRootSize(Vec2 size);
    // A world-space canvas's rectangle: its own size around its pivot (the Transform is left alone).
    void SetFreeRect();

private:
    UiRect _rect;
    Vec3 _writtenLocal{0};
    bool _laidOut = false;
    bool _rectValid = false;
};

} // namespace engine
