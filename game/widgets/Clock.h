#pragma once
// Clock: a repeating timer that raises OnTick each time its period elapses, counting only
// while a game is being played; after every tick its period is multiplied by
// TimeMultiplier. ClockFill shows a clock's progress in a filled image.
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class Clock : public MVBehaviour {
public:
    DINO_COMPONENT(Clock, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Applied to the period after every tick.
    float TimeMultiplier = 1;
    engine::Event<> OnTick;

    float timePast() const { return _clock; }
    float timeRemaining() const { return _time - _clock > 0 ? _time - _clock : 0; }
    float period() const { return _time; }
    bool isRunning() const { return _isRunning; }

    // A new period; without `reset` the clock keeps its fraction of the period.
    void SetTime(float value, bool reset);
    void Advance(float value) { _clock += value; }
    float Ratio() const { return _time == 0 ? 0 : _clock / _time; }
    void Stop(bool reset);
    void Resume() { _isRunning = true; }

    void Start() override;
    void Update() override;

private:
    float _time = 0;
    float _clock = 0;
    bool _isRunning = true;
};

class ClockFill : public MVBehaviour {
public:
    DINO_COMPONENT(ClockFill, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    void Update() override;

private:
    engine::Ref<engine::Image> _fillImg;
    engine::Ref<Clock> _clock;
};

} // namespace Morvane
