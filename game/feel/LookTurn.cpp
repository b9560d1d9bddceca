#include "game/feel/LookTurn.h"

#include <cmath>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/spells/Spell.h"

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

void LookTurn::Step(const engine::Transform& fighter, engine::Transform& look, float dt) {
    float aim = 0;
    if (_left > 0) {
        _left -= dt;
        aim = Bearing(fighter, _target);
    }
    _yaw = Wrap(_yaw + Wrap(aim - _yaw) * (1 - std::exp(-TURN_RATE * dt)));
    if (std::abs(_yaw) < 1e-4f && aim == 0) _yaw = 0;
    look.SetLocalRotation(glm::angleAxis(_yaw, engine::Vec3(0, 1, 0)));
}

namespace {
engine::Mat4 LocalPose(const engine::Transform& t) {
    return glm::translate(engine::Mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(engine::Mat4(1), t.localScale());
}
} // namespace

void ModelRiders::Keep(const engine::Transform& look, engine::Transform& model) {
    std::erase_if(_riders, [&](const Rider& r) { return !r.spell || r.spell->parent() != &model; });
    const engine::Mat4 lookNow = LocalPose(look);
    for (engine::Transform* child : model.children()) {
        if (!child->gameObject()->GetComponent<Spell>()) continue;
        const bool known = std::any_of(_riders.begin(), _riders.end(),
                                       [&](const Rider& r) { return r.spell.get() == child; });
        if (!known)
            _riders.push_back({engine::Ref<engine::Transform>(child), lookNow, child->localPosition(),
                               child->localRotation()});
    }
    if (_riders.empty() || !look.parent()) return;
    // The model's pose under the look, as the animation and a dash have it now.
    const engine::Mat4 lookWorld = look.localToWorldMatrix();
    const engine::Mat4 modelWorld = model.localToWorldMatrix();
    const engine::Mat4 modelInLook = glm::inverse(lookWorld) * modelWorld;
    for (Rider& r : _riders) {
        engine::Transform& spell = *r.spell;
        if (r.lookThen == lookNow) { // the look as it was: so is the rider's own pose
            if (spell.localPosition() != r.position) spell.SetLocalPosition(r.position);
            if (spell.localRotation() != r.rotation) spell.SetLocalRotation(r.rotation);
            continue;
        }
        const engine::Mat4 then = glm::translate(engine::Mat4(1), r.position) * glm::mat4_cast(r.rotation);
        const engine::Mat4 wanted =
            glm::inverse(modelWorld) * look.parent()->localToWorldMatrix() * r.lookThen * modelInLook * then;
        const glm::mat3 turn(glm::normalize(engine::Vec3(wanted[0])), glm::normalize(engine::Vec3(wanted[1])),
                             glm::normalize(engine::Vec3(wanted[2])));
        spell.SetLocalPosition(engine::Vec3(wanted[3]));
        spell.SetLocalRotation(glm::quat_cast(turn));
    }
}

} // namespace Morvane
