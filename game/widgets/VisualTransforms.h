#pragma once
// Transform helpers: a snapshot of a transform's local placement, and resets of a transform
// to the origin.
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace Morvane {

struct TransformData {
    engine::Vec3 LocalPosition{0};
    engine::Vec3 LocalEulerRotation{0}; // degrees
    engine::Vec3 LocalScale{1};

    TransformData() = default;
    explicit TransformData(const engine::Transform& t);

    // Writes the snapshot back as the transform's local values.
    void ApplyTo(engine::Transform& t) const;
    void Describe(engine::FieldVisitor& v);
};

struct MVTransformExtensions {
    // Local position 0, local rotation identity, local scale 1.
    static engine::Transform& ResetLocalTransform(engine::Transform& t);
    // World position 0, world rotation identity, local scale 1.
    static engine::Transform& ResetWorldTransform(engine::Transform& t);
};

} // namespace Morvane
