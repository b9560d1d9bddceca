#pragma once
// Base of every UI component: driven by the UI system, never by the per-frame lists, and
// telling its kind without a chain of casts (the layout and draw passes visit every
// component of every UI object each frame).
#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

enum class UiKind : uint8_t {
    RectTransform,
    Canvas,
    CanvasGroup,
    RectMask2D,
    Graphic,
    Selectable,
    ScrollRect,
    LayoutGroup,
    SafeArea
};

class UiComponent : public Component {
public:
    virtual UiKind uiKind() const = 0;
};

} // namespace engine
