#pragma once
// The part of the screen no notch, rounded corner or home bar covers. The platform sets the
// insets (in screen pixels); a SafeArea on a UI object lays it out inside the screen minus
// them, so the controls and counters under it stay clear. Its parent must fill the screen.
// `bleed` does the reverse for a backdrop under a safe object: it reaches the screen's edges.
#include "engine/ui/RectTransform.h"

namespace engine {

struct SafeInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const SafeInsets&) const = default;
};

class SafeArea final : public UiComponent {
public:
    UiKind uiKind() const override { return UiKind::SafeArea; }
    DINO_COMPONENT(SafeArea, UiComponent)
    void Describe(FieldVisitor& v) override;

    bool bleed = false;

    // The screen's insets in pixels (negative values count as none).
    static void SetInsets(SafeInsets pixels);
    static SafeInsets Insets();
    // `parent` inset (or, with bleed, outset) by the insets in canvas units (pixels / scale).
    UiRect Adjust(const UiRect& parent, float canvasScale) const;
};

} // namespace engine
