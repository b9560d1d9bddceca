#pragma once
// Small motion behaviours designers attach to objects and widgets: spin, turn, pulse, snap to
// a scale, and fall harder than the world's gravity.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

// Spins about its own up axis, every frame, by `_speed` degrees per second of game time.
class AutoRotate : public MVBehaviour {
public:
    DINO_COMPONENT(AutoRotate, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void Update() override;

private:
    float _speed = 100;
};

// Turns a full circle about the world's vertical axis every `_rotateRate` seconds, for ever,
// once started (at its first activation when `_onStartRotate`, or by a button).
class Rotate : public MVBehaviour {
public:
    DINO_COMPONENT(Rotate, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void Start() override;

    void StartRotate();
    // Stops every tween of the transform; the rotation stays where it is.
    void StopRotate();

private:
    float _rotateRate = 2;
    bool _onStartRotate = false;
};

// Breathes around the scale it had when activated: from `_delta` below to `_delta` above on
// each axis over `_duration`, for ever. Deactivating gives back the scale it started from.
class BounceScale : public MVBehaviour {
public:
    DINO_COMPONENT(BounceScale, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float _delta = 0.1f;
    float _duration = 1;
    bool _isYoyo = true;
    engine::Vec3 _initScale{1};
};

class ScaleOnSpawn : public MVBehaviour {
public:
    DINO_COMPONENT(ScaleOnSpawn, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    // Sets the local scale to `scale` on all three axes.
    void Scale();

    float scale = 0.5f;
};

// Extra downward pull on a dynamic body, on top of the world's gravity: an acceleration, so
// heavy and light bodies fall alike. Kinematic bodies are left alone.
class CustomGravity : public MVBehaviour {
public:
    DINO_COMPONENT(CustomGravity, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

    float Gravity() const { return _gravityForce; }

private:
    float _gravityForce = 5;
    engine::Ref<engine::Rigidbody> _rb;
};

} // namespace Morvane
