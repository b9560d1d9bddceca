/*
 * Moves objects in three ways: a step per frame in Update, endless tweens, and a force in
 * FixedUpdate. Rotate and BounceScale register their tweens on the object's transform and later
 * stop them by passing that same transform to Kill.
 */
#include "game/widgets/VisualMotion.h"

#include <memory>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

namespace Morvane {

void AutoRotate::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_speed", _speed);
}

void AutoRotate::Update() {
    MVBehaviour::Update();
    // Scaling by the frame time makes the speed independent of the frame rate: 100 degrees per
    // second over 0.02 seconds is 2 degrees.
    transform()->Rotate(engine::Vec3(0, _speed * engine::Time::deltaTime(), 0));
}

void Rotate::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_rotateRate", _rotateRate);
    v.Field("_onStartRotate", _onStartRotate);
}

void Rotate::Start() {
    MVBehaviour::Start();
    if (_onStartRotate) StartRotate();
}

void Rotate::StartRotate() {
    engine::Transform* t = transform();
    struct Turn {
        engine::Quat from{1, 0, 0, 0};
        engine::Vec3 axis{0, 1, 0}; // the world's vertical, seen from the parent
    };
    // Shared by both lambdas, which outlive this call: `prepare` fills it in and `apply` reads it.
    auto turn = std::make_shared<Turn>();
    auto prepare = [turn, t] {
        turn->from = t->localRotation();
        engine::Quat parent = t->parent() ? t->parent()->rotation() : engine::Quat(1, 0, 0, 0);
        // Local rotations are expressed in the parent's space, so world up is brought there by the
        // inverse of the parent's rotation. A parent turned +90 degrees about X gives the axis (0,
        // 0, -1).
        turn->axis = glm::inverse(parent) * engine::VEC3_UP;
    };
    auto apply = [turn, t](float e, int) {
        // An `e` of 0.25 gives 90 degrees; 1 gives the same pose as 0, so the restart shows no
        // jump.
        float angle = glm::radians(360.f * e);
        // Each step is computed from the stored start rotation, not the previous step, so rounding
        // errors do not build up.
        t->SetLocalRotation(glm::angleAxis(angle, turn->axis) * turn->from);
    };
    engine::World::Current()
        ->tweens()
        .Create(t, _rotateRate, prepare, apply)
        .SetEase(engine::Ease::Flash)
        .SetLoops(-1, engine::LoopType::Restart);
}

void Rotate::StopRotate() {
    engine::tween::Kill(transform());
}

void BounceScale::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_delta", _delta);
    v.Field("_duration", _duration);
    v.Field("_isYoyo", _isYoyo);
    v.Field("_initScale", _initScale);
}

void BounceScale::OnEnable() {
    MVBehaviour::OnEnable();
    engine::Transform* t = transform();
    // Has to be read before the next line shrinks the scale, since OnDisable restores this value.
    _initScale = t->localScale();
    // The tween is told only its end scale, so the low end is set first: scale 1 with a delta of
    // 0.1 runs from 0.9 to 1.1.
    t->SetLocalScale(_initScale - engine::Vec3(_delta));
    engine::tween::Scale(t, _initScale + engine::Vec3(_delta), _duration)
        .SetEase(engine::Ease::InOutQuad)
        .SetLoops(-1, _isYoyo ? engine::LoopType::Yoyo : engine::LoopType::Restart);
}

void BounceScale::OnDisable() {
    MVBehaviour::OnDisable();
    engine::tween::Kill(transform());
    // Comes after Kill so that no tween overwrites it. Left at 1.05, say, that scale would become
    // the base of the next activation.
    transform()->SetLocalScale(_initScale);
}

void ScaleOnSpawn::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("scale", scale);
}

void ScaleOnSpawn::Scale() {
    transform()->SetLocalScale(engine::Vec3(scale));
}

void CustomGravity::Describe(engine::FieldVisitor& v) {
    MVBehaviour::Describe(v);
    v.Field("_gravityForce", _gravityForce);
    v.Field("_rb", _rb);
}

void CustomGravity::Awake() {
    MVBehaviour::Awake();
    _rb = gameObject()->GetComponent<engine::Rigidbody>();
}

void CustomGravity::FixedUpdate() {
    MVBehaviour::FixedUpdate();
    engine::Rigidbody* rb = _rb.get();
    if (!rb || rb->isKinematic) return;
    rb->AddForce(engine::Vec3(0, -_gravityForce, 0), engine::ForceMode::Acceleration);
}

} // namespace Morvane
