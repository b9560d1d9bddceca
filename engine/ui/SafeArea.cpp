#include "engine/ui/SafeArea.h"

#include <algorithm>

namespace engine {

namespace {
SafeInsets& Current() {
    static SafeInsets insets;
    return insets;
}
} // namespace

void SafeArea::Describe(FieldVisitor& v) {
    v.Field("bleed", bleed);
}

void SafeArea::SetInsets(SafeInsets px) {
    Current() = SafeInsets{std::max(px.top, 0.f), std::max(px.right, 0.f), std::max(px.bottom, 0.f),
                           std::max(px.left, 0.f)};
}

SafeInsets SafeArea::Insets() {
    return Current();
}

UiRect SafeArea::Adjust(const UiRect& parent, float canvasScale) const {
    if (canvasScale <= 0) return parent;
    SafeInsets in = Current();
    float k = (bleed ? -1.f : 1.f) / canvasScale;
    float left = in.left * k, right = in.right * k, top = in.top * k, bottom = in.bottom * k;
    // Insets wider than the screen leave an empty rectangle in the middle, never a negative one.
    float w = std::max(parent.w - left - right, 0.f), h = std::max(parent.h - top - bottom, 0.f);
    return UiRect{parent.x + left, parent.y + bottom, w, h};
}

} // namespace engine
