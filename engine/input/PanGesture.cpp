/*
 * Follows one finger from touch to lift and reports the pan through state changes. PointerDown
 * claims the finger, PointerMove compares its travel with the threshold, and PointerUp releases it
 * and ends or fails the pan. Each change goes through SetState, which stores the state before it
 * calls the listeners.
 */
#include "engine/input/PanGesture.h"

#include "engine/input/Input.h"

#include <vector>

namespace engine {

std::vector<PanGesture*>& PendingGestures();

PanGesture::~PanGesture() {
    if (_owner) _owner->RemoveGesture(this);
    // A gesture without an owner may still be waiting in the pending list, which must not keep a
    // dangling pointer.
    std::erase(PendingGestures(), this);
}

void PanGesture::SetState(State s) {
    _state = s;
    onStateChange.Invoke(*this);
}

void PanGesture::Reset() {
    if (_state == State::Ended || _state == State::Failed) _state = State::Possible;
}

void PanGesture::PointerDown(int finger, Vec2 pos) {
    Reset();
    if (_finger >= 0 || _state != State::Possible) return; // one finger at a time
    _finger = finger;
    _start = _focus = pos;
    if (minimumDistance <= 0) SetState(State::Began);
}

void PanGesture::PointerMove(int finger, Vec2 pos) {
    if (finger != _finger || pos == _focus) return;
    _focus = pos;
    if (_state == State::Possible) {
        // Distance is measured straight from the start, not along the path: with a threshold of
        // 10, a move by (6, 8) has length 10 and begins the pan.
        if (glm::length(pos - _start) >= minimumDistance) SetState(State::Began);
    } else if (_state == State::Began || _state == State::Executing) {
        SetState(State::Executing);
    }
}

void PanGesture::PointerUp(int finger, Vec2 pos) {
    if (finger != _finger) return;
    // Released before the listeners run, so they already see finger() as -1, while focus() gives
    // the lift position.
    _finger = -1;
    _focus = pos;
    if (_state == State::Began || _state == State::Executing)
        SetState(State::Ended);
    else if (_state == State::Possible)
        SetState(State::Failed);
}

const char* ToString(PanGesture::State s) {
    switch (s) {
    case PanGesture::State::Possible:
        return "Possible";
    case PanGesture::State::Began:
        return "Began";
    case PanGesture::State::Executing:
        return "Executing";
    case PanGesture::State::Ended:
        return "Ended";
    case PanGesture::State::Failed:
        return "Failed";
    }
    return "?";
}

} // namespace engine
