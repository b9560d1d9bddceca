/*
 * Keeps a rigid body's motion state on both sides of its Bullet object's lifetime. While _body is
 * set, velocities and forces go straight to Bullet; without it they collect in _velocity,
 * _pendingForce and _pendingImpulse. Enabling counts one user of the PhysicsWorld and disabling
 * gives that use back.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
} // namespace

void Rigidbody::Describe(FieldVisitor& v) {
    v.Field("isKinematic", isKinematic);
    v.Field("useGravity", useGravity);
    v.Field("mass", mass);
}

void Rigidbody::OnEnable() {
    if (World* w = gameObject()->world()) WorldLocal<PhysicsWorld>::Acquire(*w).AddBody(this);
}

void Rigidbody::OnDisable() {
    World* w = gameObject()->world();
    PhysicsWorld* pw = PhysicsWorld::Of(w);
    if (!pw) return;
    // Copied before RemoveBody, because velocity() can read Bullet only while _body is set.
    // Release comes last, since the last user's release may delete pw.
    if (_body) _velocity = velocity();
    pw->RemoveBody(this);
    WorldLocal<PhysicsWorld>::Release(*w);
}

Vec3 Rigidbody::velocity() const {
    if (!_body) return isKinematic ? Vec3(0) : _velocity;
    const btVector3& v = _body->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
}

void Rigidbody::SetVelocity(const Vec3& v) {
    _velocity = v;
    if (_body) {
        _body->setLinearVelocity(ToBt(v));
        _body->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps the impulse division finite for zero or negative mass. With mass 2, an
    // Impulse of 10 changes velocity by 5, and an Acceleration of 10 becomes a force of 20.
    float m = mass > 1e-3f ? mass : 1e-3f;
    Vec3 dv(0), f(0);
    switch (mode) {
    case ForceMode::Force:
        f = force;
        break;
    case ForceMode::Acceleration:
        f = force * m;
        break;
    case ForceMode::Impulse:
        dv = force / m;
        break;
    case ForceMode::VelocityChange:
        dv = force;
        break;
    }
    if (!_body) {
        _pendingForce += f;
        _pendingImpulse += dv;
        return;
    }
    _body->applyCentralForce(ToBt(f));
    _body->setLinearVelocity(_body->getLinearVelocity() + ToBt(dv));
    _body->activate(true);
}

void Rigidbody::MovePosition(const Vec3& position) {
    _hasMoveTarget = true;
    _moveTarget = position;
}

} // namespace engine
