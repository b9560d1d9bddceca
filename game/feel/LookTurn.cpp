#include "game/feel/LookTurn.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace Morvane {

namespace {
constexpr float PI = 3.14159265f;

float Wrap(float a) {
    while (a > PI)
        a -= 2 * PI;
    while (a <= -PI)
        a += 2 * PI;
    return a;
}
} // namespace

void LookTurn::Face(engine::Vec3 target) {
    _target = target;
    _left = HOLD;
}

void LookTurn::Reset() {
    _left = 0;
    _yaw = 0;
}

float LookTurn::Bearing(const engine::Transform& fighter, engine::Vec3 target) {
    engine::Vec3 local = glm::inverse(fighter.rotation()) * (target - fighter.position());
    if (local.x * local.x + local.z * local.z < NEAR * NEAR) return 0;
    return std::atan2(local.x, local.z);
}

void LookTurn::Step(const engine::Transform& fighter, engine::Transform& look, float dt, bool holdStill) {
    if (holdStill) return;
    float aim = 0;
    if (_left > 0) {
        _left -= dt;
        aim = Bearing(fighter, _target);
    }
    _yaw = Wrap(_yaw + Wrap(aim - _yaw) * (1 - std::exp(-TURN_RATE * dt)));
    if (std::abs(_yaw) < 1e-4f && aim == 0) _yaw = 0;
    look.SetLocalRotation(glm::angleAxis(_yaw, engine::Vec3(0, 1, 0)));
}

} // namespace Morvane
