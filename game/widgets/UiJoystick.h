#pragma once
// UiJoystick: a floating joystick. The touch that starts a drag anywhere on the game screen
// becomes the stick's centre (its base image appears there) and the knob follows the finger
// within a fixed radius. Each change of the drag raises onMove with the vector from the
// centre to the finger in units of the radius (x right, y up) and the phase of the drag.
#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/input/PanGesture.h"
#include "engine/ui/Graphic.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class UiJoystick : public MVBehaviour {
public:
    DINO_COMPONENT(UiJoystick, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    enum class e_Action { BEGAN = 0, EXECUTING = 1, ENDED = 2 };
    using OnMove = engine::Event<engine::Vec2, e_Action>;

    bool isStatic = false;
    engine::Ref<engine::Image> iBg;
    engine::Ref<engine::Image> iPoint;

    // Raised once per state change of the drag; the user's dinosaur listens to it.
    OnMove onMove;
    engine::PanGesture* pan() const { return _pan.get(); }

    // Stick radius in screen pixels.
    float GetMaxDistance() const;
    void UpdateUI(e_Action action);

    engine::Vec2 startPos() const { return _startPos; }
    engine::Vec2 pos() const { return _pos; }
    bool isPan() const { return _isPan; }

    void Awake() override;
    void OnDisable() override;

private:
    // Reference pixels, on a screen 2688 pixels high.
    static constexpr float MAX_DISTANCE = 200;

    void OnPanStateChange();
    static void PlaceAt(engine::Image* image, engine::Vec2 screenPos);

    std::unique_ptr<engine::PanGesture> _pan;
    bool _isPan = false;
    engine::Vec2 _startPos{0, 0};
    engine::Vec2 _pos{0, 0};
};

} // namespace Morvane
