#pragma once
// Layout groups place their active children in a row (horizontal) or a column (vertical),
// each at its own size, and can grow the group's own rectangle to fit them (a scroll view's
// content, for example). Children are placed from the left, or from the top; a child marked
// `ignoreLayout` keeps its own place and takes no room.
#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class RectTransform;

class LayoutGroup : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::LayoutGroup; }
    DINO_ABSTRACT_COMPONENT(LayoutGroup, UiComponent)
    void Describe(FieldVisitor& v) override;

    float spacing = 0;
    float paddingStart = 0; // left, or top
    float paddingEnd = 0;   // right, or bottom
    // Set the group's size along the axis to its children's total.
    bool fitContent = true;

    // Called by the UI system before the group itself is laid out, then after.
    void FitSize(RectTransform& self);
    void ArrangeChildren(RectTransform& self);

protected:
    virtual int axis() const = 0; // 0 horizontal, 1 vertical
};

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    DINO_COMPONENT(HorizontalLayoutGroup, LayoutGroup)

protected:
    int axis() const override { return 0; }
};

class VerticalLayoutGroup final : public LayoutGroup {
public:
    DINO_COMPONENT(VerticalLayoutGroup, LayoutGroup)

protected:
    int axis() const override { return 1; }
};

} // namespace engine
