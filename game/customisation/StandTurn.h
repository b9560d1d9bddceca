#pragma once
// StandTurn: turns the stand dinosaur on the home screen. At rest it shows its front
// three-quarter to the camera and sways slowly about it; a drag outside the buttons turns it
// by hand; a new head turns the face toward the camera and a new tail the tail, for a while,
// before it goes back to rest. It is presentation only and runs on real time. It sits beside
// the stand rather than on it, so the copy of the stand worn in a game does not turn.
#include "engine/core/Ref.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class UICustomisation;

class StandTurn : public MVBehaviour {
public:
    DINO_COMPONENT(StandTurn, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Degrees about the vertical; 180 faces the camera, which looks along +z.
    float restYaw = 145;
    float swayDegrees = 18;
    float swayPeriod = 10;
    float headYaw = 160;
    float tailYaw = 35;
    // Seconds a chosen part or a drag keeps the stand where it was put.
    float holdTime = 2.5f;
    float degreesPerPixel = 0.5f;
    // Seconds to close most of the gap to the wanted angle.
    float damping = 0.35f;

    void Update() override;
    // The angle the stand wants now (before damping), for `sinceStart` seconds of the sway.
    float WantedYaw(float sinceStart) const;
    float yaw() const { return _yaw; }
    void Hold(float yaw);

private:
    void WatchParts();
    void WatchDrag();

    engine::Ref<engine::GameObject> stand;
    engine::Ref<UICustomisation> customisation;
    engine::Ref<engine::GameObject> _lastHead, _lastTail;
    bool _partsSeen = false;
    int _dragFinger = -1;
    float _dragX = 0;
    float _yaw = 145;
    float _heldYaw = 0;
    float _holdLeft = 0;
    float _clock = 0;
};

} // namespace Morvane
