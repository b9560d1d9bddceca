#include "game/customisation/StandTurn.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/customisation/UICustomisation.h"

namespace Morvane {

void StandTurn::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("stand", stand);
    v.Field("customisation", customisation);
    v.Field("restYaw", restYaw);
    v.Field("swayDegrees", swayDegrees);
    v.Field("swayPeriod", swayPeriod);
    v.Field("headYaw", headYaw);
    v.Field("tailYaw", tailYaw);
    v.Field("holdTime", holdTime);
    v.Field("degreesPerPixel", degreesPerPixel);
    v.Field("damping", damping);
}

float StandTurn::WantedYaw(float sinceStart) const {
    if (_holdLeft > 0) return _heldYaw;
    const float period = std::max(swayPeriod, 0.1f);
    return restYaw + swayDegrees * std::sin(sinceStart * 6.2831853f / period);
}

void StandTurn::Hold(float yaw) {
    _heldYaw = yaw;
    _holdLeft = holdTime;
}

void StandTurn::Update() {
    MVBehaviour::Update();
    if (!stand || !stand->activeInHierarchy()) return;
    const float dt = engine::Time::unscaledDeltaTime();
    _clock += dt;
    _holdLeft = std::max(0.f, _holdLeft - dt);
    WatchParts();
    WatchDrag();
    if (_dragFinger < 0) {
        // The shorter way round to the wanted angle.
        float gap = std::remainder(WantedYaw(_clock) - _yaw, 360.f);
        _yaw += gap * (damping > 0 ? 1 - std::exp(-dt * 3.f / damping) : 1.f);
    }
    stand->transform()->SetLocalRotation(engine::QuatFromEuler({0, _yaw, 0}));
}

// A part the assembly screen puts on (a new object in the head or tail slot) turns toward
// the camera; the parts present when the screen first shows do not.
void StandTurn::WatchParts() {
    UICustomisation* c = customisation.get();
    if (!c) return;
    engine::GameObject* head = c->currentHeadObject();
    engine::GameObject* tail = c->currentTailObject();
    if (_partsSeen && head && head != _lastHead.get()) Hold(headYaw);
    if (_partsSeen && tail && tail != _lastTail.get()) Hold(tailYaw);
    _lastHead = head;
    _lastTail = tail;
    _partsSeen = _partsSeen || head || tail;
}

// One finger that went down outside the buttons turns the stand while it moves.
void StandTurn::WatchDrag() {
    engine::InputSystem* input = engine::InputSystem::Current();
    const engine::Pointer* p = input && _dragFinger >= 0 ? input->FindPointer(_dragFinger) : nullptr;
    if (_dragFinger >= 0 && !p) {
        _dragFinger = -1;
        Hold(_yaw);
    }
    if (p) {
        _yaw -= (p->position.x - _dragX) * degreesPerPixel;
        _dragX = p->position.x;
        return;
    }
    if (!input) return;
    for (const engine::Pointer& q : input->pointers())
        if (!q.onUi) {
            _dragFinger = q.finger;
            _dragX = q.position.x;
            return;
        }
}

} // namespace Morvane
