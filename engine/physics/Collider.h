#pragma once
// Colliders: the shapes that triggers, overlap queries, ray casts and bodies work with.
// A collider takes part in the physics world while it is enabled on an active object; its
// pose follows its object's transform (moved by code, tweens or agents) at the next step.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 size{0};
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
    Vec3 extents() const { return size * 0.5f; }
    bool Contains(const Vec3& p) const;
    bool Intersects(const Bounds& o) const;
    static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

// A collider's shape placed in the world (scale applied), for the narrow phase and the bake.
struct WorldShape {
    enum Kind { Sphere, Capsule, Box, Mesh } kind = Sphere;
    Vec3 center{0};            // sphere and box centre, capsule midpoint, mesh origin
    Quat rotation{1, 0, 0, 0}; // the object's world rotation
    int axis = 1;              // capsule axis in the object's frame (0 X, 1 Y, 2 Z)
    Vec3 halfExtents{0};       // box
    Vec3 segA{0}, segB{0};     // capsule axis end points (centres of the end caps)
    float radius = 0;          // sphere and capsule
};

// Base of every collider: trigger flag and local centre. Abstract.
class Collider : public Component {
public:
    DINO_ABSTRACT_COMPONENT(Collider, Component)
    bool isTrigger = false;
    Vec3 center{0};

    void Describe(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The body this collider moves with: a Rigidbody on its object or an ancestor, or null.
    Rigidbody* attachedRigidbody() const;
    // World-space bounding box of the current pose.
    Bounds bounds() const;
    // The shape in world space from the current transform (scale applied).
    virtual WorldShape ComputeWorldShape() const = 0;
    // The local shape values (centre, sizes): the physics world rebuilds a shape when they change.
    virtual std::array<float, 8> LocalParams() const = 0;

    // Engine side: the physics world's slot for this collider (-1 when not registered).
    int physicsSlot() const { return _slot; }

private:
    friend class PhysicsWorld;
    int _slot = -1;
};

// A box of `size` around the centre, in the object's local axes.
class BoxCollider final : public Collider {
public:
    DINO_COMPONENT(BoxCollider, Collider)
    Vec3 size{1};
    void Describe(FieldVisitor& v) override;
    WorldShape ComputeWorldShape() const override;
    std::array<float, 8> LocalParams() const override;
};

// A sphere; its radius grows with the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    DINO_COMPONENT(SphereCollider, Collider)
    float radius = 0.5f;
    void Describe(FieldVisitor& v) override;
    WorldShape ComputeWorldShape() const override;
    std::array<float, 8> LocalParams() const override;
};

// A capsule of total `height` (caps included) along a local axis: direction 0 = X, 1 = Y, 2 = Z.
class CapsuleCollider final : public Collider {
public:
    DINO_COMPONENT(CapsuleCollider, Collider)
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;
    void Describe(FieldVisitor& v) override;
    WorldShape ComputeWorldShape() const override;
    std::array<float, 8> LocalParams() const override;
};

// A static triangle mesh in the object's local space (level ground, walls); `center` does not
// apply to it, and a Rigidbody never makes it dynamic. Fed from code
// (SetTriangles) or from a primitive: `primitive` "Box" (of `primitiveSize`) or "Plane"
// (a flat square of `primitiveSize.x` by `primitiveSize.z` on the local XZ plane).
class MeshCollider final : public Collider {
public:
    DINO_COMPONENT(MeshCollider, Collider)
    std::string primitive;
    Vec3 primitiveSize{10, 1, 10};

    void Describe(FieldVisitor& v) override;
    WorldShape ComputeWorldShape() const override;
    std::array<float, 8> LocalParams() const override;

    // Replaces the mesh: three vertices per triangle, local space.
    void SetTriangles(std::vector<Vec3> triangleVertices);
    void SetBox(const Vec3& size);
    void SetPlane(float sizeX, float sizeZ);
    // Local-space triangle soup (built from the primitive when none was given from code).
    const std::vector<Vec3>& triangles() const;
    // Bumped whenever the triangles change (the physics world rebuilds its mesh).
    uint32_t meshVersion() const { return _meshVersion; }

private:
    mutable std::vector<Vec3> _triangles;
    mutable std::string _builtFrom; // the primitive description _triangles was built from
    bool _fromCode = false;
    mutable uint32_t _meshVersion = 1;
};

// Box and plane triangle soups (local space, centred), shared with the navigation bake.
std::vector<Vec3> BoxTriangles(const Vec3& size);
std::vector<Vec3> PlaneTriangles(float sizeX, float sizeZ);

void RegisterPhysicsComponents();

} // namespace engine
