/*
 * Builds tweens on UI values by giving the tween functions an owner, a getter, a target, a
 * duration and a setter. The lambdas hold raw widget pointers, so the owner passed first must be
 * the same widget.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine::tween {

Tween& Fill(Image* image, float to, float duration) {
    return Float(
        image, [image] { return image->fillAmount; }, to, duration,
        [image](float v) { image->fillAmount = v; });
}

// Writes alpha as well, so it competes with a Fade on the same graphic.
Tween& GraphicColor(Graphic* g, Color to, float duration) {
    return ColorTo(
        g, [g] { return g->color; }, to, duration, [g](Color c) { g->color = c; });
}

Tween& Fade(Graphic* g, float alpha, float duration) {
    return Float(
        g, [g] { return g->color.a; }, alpha, duration, [g](float a) { g->color.a = a; });
}

// Goes through SetValue on each step instead of writing a field.
Tween& SliderValue(Slider* s, float to, float duration) {
    return Float(
        s, [s] { return s->value(); }, to, duration, [s](float v) { s->SetValue(v); });
}

// The Vec2 travels as a Vec3 with z = 0, which the setter drops.
Tween& NormalizedPosition(ScrollRect* s, Vec2 to, float duration) {
    return Vector(
        s, [s] { return Vec3(s->normalizedPosition(), 0); }, Vec3(to, 0), duration,
        [s](Vec3 v) { s->SetNormalizedPosition(Vec2(v)); });
}

Tween& AnchorPos(RectTransform* r, Vec2 to, float duration) {
    return Vector(
        r, [r] { return Vec3(r->anchoredPosition, 0); }, Vec3(to, 0), duration,
        [r](Vec3 v) { r->anchoredPosition = Vec2(v); });
}

} // namespace engine::tween
