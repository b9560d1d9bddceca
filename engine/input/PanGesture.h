#pragma once
// PanGesture: a one-finger drag recogniser. It tracks the first finger that goes down outside
// the UI while it is idle; other fingers are left alone (they can still press buttons).
//
//   Possible --(moved past the threshold; at once with threshold 0)--> Began
//   Began/Executing --(the finger moved)--> Executing (raised on every move)
//   Began/Executing --(the finger lifted)--> Ended
//   Possible --(lifted before the threshold)--> Failed
// Ended and Failed fall back to Possible silently at the start of the next frame (or when
// the next finger is tracked).
//
// The focus is the tracked finger's position in screen pixels, origin bottom-left, y up.
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace engine {

class InputSystem;

class PanGesture {
public:
    enum class State { Possible, Began, Executing, Ended, Failed };

    PanGesture() = default;
    ~PanGesture();
    PanGesture(const PanGesture&) = delete;
    PanGesture& operator=(const PanGesture&) = delete;

    // Travel (pixels) before the pan begins; 0 begins as the finger touches down.
    float minimumDistance = 10;
    void SetThreshold(float pixels) { minimumDistance = pixels; }

    State state() const { return _state; }
    Vec2 focus() const { return _focus; }
    // The tracked finger, or -1.
    int finger() const { return _finger; }
    // Raised on every state change, and on every move while executing.
    Event<PanGesture&> onStateChange;

    // Fed by the input system (pointers that the UI did not take).
    void PointerDown(int finger, Vec2 pos);
    void PointerMove(int finger, Vec2 pos);
    void PointerUp(int finger, Vec2 pos);
    void Reset();

private:
    friend class InputSystem;
    void SetState(State s);
    State _state = State::Possible;
    Vec2 _focus{0, 0};
    Vec2 _start{0, 0};
    int _finger = -1;
    InputSystem* _owner = nullptr;
};

const char* ToString(PanGesture::State s);

} // namespace engine
