#pragma once
// LookTurn: turns a fighter's model (its look, the child that carries the animated body) to
// face what it has just struck, for a moment, then back to the way the fighter runs. Only the
// picture turns: the fighter's own transform, its path and the volumes of its spells stay as
// they are. While a spell rides on the model the turn holds still, so that spell keeps the
// place it was cast at (the model then moves exactly as the fighter does).
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace Morvane {

class LookTurn {
public:
    static constexpr float HOLD = 0.6f;      // real seconds the model keeps facing a target
    static constexpr float TURN_RATE = 14.f; // per second: how fast the yaw closes on its aim
    static constexpr float NEAR = 0.05f;     // a target closer than this gives no direction

    // Face `target` (a world point) for HOLD seconds from now.
    void Face(engine::Vec3 target);
    // One frame of `dt` real seconds: the yaw closes on the target's bearing from `fighter`
    // (or on straight ahead once the hold is over) and is given to `look` as its local turn.
    // With `holdStill` the turn stays where it is.
    void Step(const engine::Transform& fighter, engine::Transform& look, float dt, bool holdStill);
    void Reset();
    float yaw() const { return _yaw; } // radians, + turns from forward toward the fighter's right

    // The bearing of `target` from `fighter`'s forward, in (-pi, pi].
    static float Bearing(const engine::Transform& fighter, engine::Vec3 target);

private:
    engine::Vec3 _target{0};
    float _left = 0;
    float _yaw = 0;
};

} // namespace Morvane
