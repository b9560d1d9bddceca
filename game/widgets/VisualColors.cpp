/*
 * Drives the colours of UI images and mesh renderers. ColorBlink runs an endless 0..1 tween on its
 * image and maps each value through Gradient::Evaluate until it is disabled; ImageSwitch swaps a
 * sprite by index. ColorChanger spreads a tint over a hierarchy, one ChangeColor call per
 * renderer, and each call carries its starting colour in its own callbacks, not in the component.
 */
#include "game/widgets/VisualColors.h"

#include "engine/core/Transform.h"
#include "engine/core/Tween.h"

namespace Morvane {

void Gradient::Key::Describe(engine::FieldVisitor& v) {
    v.Field("color", color);
    v.Field("time", time);
}

void Gradient::Describe(engine::FieldVisitor& v) {
    v.Field("colorKeys", colorKeys);
}

engine::Color Gradient::Evaluate(float t) const {
    if (colorKeys.empty()) return engine::Color::White();
    // The nearest key at or before t and the nearest after it, in any order of the list
    // (runs every frame of a blink: no sorting, no allocation).
    const Key* before = nullptr;
    const Key* after = nullptr;
    for (const Key& k : colorKeys) {
        // Among keys with equal times, `>=` lets the last one win here, while `<` below keeps the
        // first. With red then blue both at 0.5, values just under 0.5 blend toward red and 0.5
        // itself gives blue, so list order shapes a hard edge.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time > t && (!after || k.time < after->time)) after = &k;
    }
    // The list is not empty, so when one side is missing the other was found.
    if (!before) return after->color;
    if (!after) return before->color;
    // `after` is strictly later than t and `before` is not, so the divisor is positive. Keys at
    // 0.2 and 0.6 with t = 0.3 give k = 0.25.
    float k = (t - before->time) / (after->time - before->time);
    return engine::Color::Lerp(before->color, after->color, k);
}

void ColorBlink::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_img", _img);
    v.Field("_g", _g);
    v.Field("_duration", _duration);
    v.Field("_isYoyo", _isYoyo);
}

void ColorBlink::OnEnable() {
    MVBehaviour::OnEnable();
    engine::Image* img = _img.get();
    if (!img) return;
    engine::Ref<engine::Image> target = img;
    // The tween gets its own copy of the gradient, so a change to `_g` shows only after the next
    // activation.
    Gradient g = _g;
    // The image is the tween's key: OnDisable passes the same image to Kill, without which the
    // endless loop would outlast the deactivation.
    engine::tween::Float(img, 0.f, 1.f, _duration,
                         [target, g](float t) {
                             if (engine::Image* i = target.get()) i->color = g.Evaluate(t);
                         })
        .SetEase(engine::Ease::Flash)
        .SetLoops(-1, _isYoyo ? engine::LoopType::Yoyo : engine::LoopType::Restart);
}

void ColorBlink::OnDisable() {
    MVBehaviour::OnDisable();
    if (engine::Image* img = _img.get()) engine::tween::Kill(img);
}

void ImageSwitch::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_img", _img);
    v.Field("_sprites", _sprites);
}

void ImageSwitch::SwitchImage(int id) {
    if (id < 0 || id >= int(_sprites.size())) return;
    if (engine::Image* img = _img.get()) img->sprite = _sprites[size_t(id)];
}

void ColorChanger::SetMatRec(engine::Transform* t, const engine::Material& m) {
    if (!t) return;
    for (engine::MeshRenderer* r : t->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
        r->material = m;
}

void ColorChanger::ChangeColorRec(engine::Color color, float transitionTime, float duration) {
    ChangeColorRecFrom(transform(), color, transitionTime, duration);
}

void ColorChanger::ChangeColorRecFrom(engine::Transform* t, engine::Color color, float transitionTime,
                                      float duration) {
    if (!t) return;
    for (engine::MeshRenderer* r : t->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
        ChangeColors(r, color, transitionTime, duration);
}

void ColorChanger::ChangeColors(engine::MeshRenderer* r, engine::Color color, float transitionTime,
                                float duration) {
    // One material per renderer: it is changed in place, so nothing needs assigning back.
    ChangeColor(r, color, transitionTime, duration);
}

void ColorChanger::ChangeColor(engine::MeshRenderer* m, engine::Color color, float transitionTime,
                               float duration) {
    if (!m) return;
    const engine::Color initial = m->color();
    // The requested alpha is ignored: a renderer at alpha 0.4 stays at 0.4.
    const engine::Color target{color.r, color.g, color.b, initial.a};
    // The callbacks run later, when the renderer or this component may be gone, so they hold Refs
    // and test them before use.
    engine::Ref<engine::MeshRenderer> material = m;
    engine::Ref<ColorChanger> self = this;
    if (transitionTime != 0) {
        // Fade, hold and return are chained callbacks. The return is another ChangeColor toward
        // `initial`, and its duration of -1 ends the chain there instead of scheduling a further
        // change.
        m->DOColor(target, transitionTime).OnComplete([self, material, initial, transitionTime, duration] {
            if (duration <= 0 || !self) return;
            self->InvokeCallback(duration, [self, material, initial, transitionTime] {
                if (self && material) self->ChangeColor(material.get(), initial, transitionTime * 2, -1);
            });
        });
        return;
    }
    m->SetColor(target);
    // The instant tint also returns in one step; a duration of 0 or less leaves it in place.
    if (duration > 0)
        InvokeCallback(duration, [material, initial] {
            if (engine::MeshRenderer* r = material.get()) r->SetColor(initial);
        });
}

} // namespace Morvane
