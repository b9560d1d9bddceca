/*
 * Adds up frame time in `_clock` until it reaches the period `_time`, then raises OnTick. SetTime
 * sets the period and starts the clock, and the listener added in Start rescales the period on
 * each tick. ClockFill polls the ratio every frame.
 */
#include "game/widgets/Clock.h"

#include "engine/core/Time.h"
#include "game/flow/Game.h"

namespace Morvane {

void Clock::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_time", _time);
    v.Field("_clock", _clock);
    v.Field("_isRunning", _isRunning);
    v.Field("TimeMultiplier", TimeMultiplier);
}

void Clock::Start() {
    MVBehaviour::Start();
    // Runs inside Invoke, after Update has subtracted the old period: 10 with a multiplier of 0.5
    // becomes 5.
    OnTick.AddListener(this, [this] { _time *= TimeMultiplier; });
}

void Clock::Update() {
    MVBehaviour::Update();
    Game* g = game();
    if (_time == 0 || !_isRunning || !g || g->state() != Game::States::Playing) return;
    _clock += engine::Time::deltaTime();
    // At most one tick per frame; a leftover still longer than the period waits for the next
    // Update.
    if (_clock >= _time) {
        _clock -= _time; // an overshoot is carried into the next period
        OnTick.Invoke();
    }
}

void Clock::SetTime(float value, bool reset) {
    // Ratio() needs the old period, so this precedes the assignment below: 3 of 10 seconds becomes
    // 6 of 20.
    _clock = reset ? 0 : Ratio() * value;
    _time = value;
    _isRunning = true;
}

void Clock::Stop(bool reset) {
    _isRunning = false;
    if (reset) _clock = 0;
}

void ClockFill::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_fillImg", _fillImg);
    v.Field("_clock", _clock);
}

void ClockFill::Update() {
    MVBehaviour::Update();
    if (_fillImg && _clock) _fillImg->fillAmount = _clock->Ratio();
}

} // namespace Morvane
