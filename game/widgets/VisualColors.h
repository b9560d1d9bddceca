#pragma once
// Colour behaviours: a widget blinking along a gradient, a widget switching between pictures,
// and timed tints of every renderer of a hierarchy (hit flashes, highlights).
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Graphic.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

// A colour ramp over 0..1: keys (in any order) by time, linear between them, held past the ends.
struct Gradient {
    struct Key {
        engine::Color color;
        float time = 0;
        void Describe(engine::FieldVisitor& v);
    };
    std::vector<Key> colorKeys;

    // White when there is no key (an unset gradient leaves a widget as it is drawn).
    engine::Color Evaluate(float t) const;
    void Describe(engine::FieldVisitor& v);
};

// Tints `_img` along `_g` over `_duration`, for ever, while active.
class ColorBlink : public MVBehaviour {
public:
    DINO_COMPONENT(ColorBlink, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Image> _img;
    Gradient _g;
    float _duration = 1;
    bool _isYoyo = true;
};

// Shows one of `_sprites` in `_img`, chosen by index (bound to buttons in the menus).
class ImageSwitch : public MVBehaviour {
public:
    DINO_COMPONENT(ImageSwitch, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // An id outside the list changes nothing.
    void SwitchImage(int id);

private:
    engine::Ref<engine::Image> _img;
    std::vector<engine::AssetPath> _sprites;
};

// Colour and material changes on the renderers of a hierarchy. Each renderer carries one
// material of its own, so "a material" here is the material of one renderer.
class ColorChanger : public MVBehaviour {
public:
    DINO_COMPONENT(ColorChanger, MVBehaviour)

    // Gives every renderer of `t`'s hierarchy the material `m`.
    void SetMatRec(engine::Transform* t, const engine::Material& m);
    void ChangeColorRec(engine::Color color, float transitionTime, float duration);
    void ChangeColorRecFrom(engine::Transform* t, engine::Color color, float transitionTime, float duration);
    void ChangeColors(engine::MeshRenderer* r, engine::Color color, float transitionTime, float duration);
    // Tints `m` (the material of renderer `m`) to `color`, keeping its alpha, over
    // `transitionTime` (at once when 0). When `duration` > 0 the original colour comes back
    // `duration` seconds later, twice as slowly as it went.
    void ChangeColor(engine::MeshRenderer* m, engine::Color color, float transitionTime, float duration);
};

} // namespace Morvane
