/*
 * Copies a transform's local position, Euler angles and scale into a plain snapshot and writes
 * them back, or resets a transform in place and returns the same reference so calls can be
 * chained.
 */
#include "game/widgets/VisualTransforms.h"

#include "engine/core/Transform.h"

namespace Morvane {

TransformData::TransformData(const engine::Transform& t)
    : LocalPosition(t.localPosition()), LocalEulerRotation(t.localEulerAngles()), LocalScale(t.localScale()) {
}

void TransformData::ApplyTo(engine::Transform& t) const {
    t.SetLocalPosition(LocalPosition);
    t.SetLocalEulerAngles(LocalEulerRotation);
    t.SetLocalScale(LocalScale);
}

void TransformData::Describe(engine::FieldVisitor& v) {
    v.Field("LocalPosition", LocalPosition);
    v.Field("LocalEulerRotation", LocalEulerRotation);
    v.Field("LocalScale", LocalScale);
}

engine::Transform& MVTransformExtensions::ResetLocalTransform(engine::Transform& t) {
    t.SetLocalPosition(engine::Vec3(0));
    t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    t.SetLocalScale(engine::Vec3(1));
    return t;
}

engine::Transform& MVTransformExtensions::ResetWorldTransform(engine::Transform& t) {
    t.SetPosition(engine::Vec3(0));
    t.SetRotation(engine::Quat(1, 0, 0, 0));
    // Only the local scale is reset, even here: under a parent scaled by 2 the object still shows
    // at size 2.
    t.SetLocalScale(engine::Vec3(1));
    return t;
}

} // namespace Morvane
