#pragma once
// Rigidbody: makes the collider on its object a body. Dynamic bodies fall under gravity and
// are pushed by forces; kinematic ones follow their transform (or MovePosition) and push
// dynamic bodies without being pushed back. The body's shape is the first solid collider on
// its object; the object's other colliders, and those of its children, follow it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btRigidBody;

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Component {
public:
    DINO_COMPONENT(Rigidbody, Component)
    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1.f;

    void Describe(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Linear velocity (world units per second); zero for a kinematic body.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    // Applied during the next physics step.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Moves the body to `position` at the next physics step (a teleport for dynamic bodies).
    void MovePosition(const Vec3& position);

    // Engine side.
    btRigidBody* body() const { return _body; }

private:
    friend class PhysicsWorld;
    btRigidBody* _body = nullptr;
    Vec3 _velocity{0};       // kept while no body exists yet
    Vec3 _pendingImpulse{0}; // velocity change waiting for the body
    Vec3 _pendingForce{0};
    bool _hasMoveTarget = false;
    Vec3 _moveTarget{0};
};

} // namespace engine
