/*
 * Keeps the process's single clock state and answers time queries from it. BeginFrame advances the
 * frame clocks, while AdvanceFixed moves the physics clock separately. Between
 * SetInFixedStep(true) and SetInFixedStep(false), deltaTime and time read the fixed clock, so the
 * same game code works in both places.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
struct State {
    float dt = 0, unscaledDt = 0, scale = 1;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    long frame = 0;
    bool inFixed = false;
};
State& S() {
    static State s;
    return s;
}
} // namespace

float Time::deltaTime() {
    return S().inFixed ? FIXED_DELTA : S().dt;
}
float Time::unscaledDeltaTime() {
    return S().unscaledDt;
}
float Time::time() {
    return float(timeAsDouble());
}
float Time::unscaledTime() {
    return float(S().unscaledTime);
}
double Time::timeAsDouble() {
    return S().inFixed ? S().fixedTime : S().time;
}
double Time::unscaledTimeAsDouble() {
    return S().unscaledTime;
}
float Time::realtimeSinceStartup() {
    return float(S().unscaledTime);
}
float Time::timeScale() {
    return S().scale;
}
void Time::SetTimeScale(float s) {
    // Zero pauses game time; negative values are raised to zero.
    S().scale = std::max(0.f, s);
}
long Time::frameCount() {
    return S().frame;
}
double Time::fixedTime() {
    return S().fixedTime;
}
bool Time::inFixedTimeStep() {
    return S().inFixed;
}

void Time::Reset() {
    S() = State{};
}

void Time::BeginFrame(float realDt) {
    State& s = S();
    // Like the editor engine: a stalled frame never advances game time by more than a third of a second.
    float clamped = std::min(realDt, 1.f / 3.f);
    // Real time takes the whole stall: at scale 1, a realDt of 0.5 adds 0.5 s here but about 0.333
    // s to game time.
    s.unscaledDt = realDt;
    s.unscaledTime += realDt;
    s.dt = clamped * s.scale;
    s.time += s.dt;
    ++s.frame;
}

void Time::SetInFixedStep(bool on) {
    S().inFixed = on;
}
void Time::AdvanceFixed() {
    S().fixedTime += FIXED_DELTA;
}

} // namespace engine
