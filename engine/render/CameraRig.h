#pragma once
// The virtual camera rig: virtual cameras compute where a camera should be (following a
// target at an offset, looking at a target, framing a group of targets) and the brain on
// the real camera moves it to the best live virtual camera, smoothly. Disabling the brain
// hands the camera back to whatever code positions it.
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Camera;

struct GroupTarget {
    Ref<Transform> target;
    float weight = 1;
    float radius = 0;
    void Describe(FieldVisitor& v);
};

// Weighted targets kept in frame together. Its transform sits at their weighted centre.
class TargetGroup final : public Component {
public:
    DINO_COMPONENT(TargetGroup, Component)
    void Describe(FieldVisitor& v) override;

    std::vector<GroupTarget> targets;

    void AddMember(Transform* t, float weight, float radius);
    void RemoveMember(Transform* t);
    void ClearMembers() { targets.clear(); }
    bool IsEmpty() const; // no live target with a positive weight
    // Weighted centre of the live targets (the group's own position when empty).
    Vec3 Center() const;
    // Radius of the sphere around Center() that holds every live target with its radius.
    float BoundingRadius() const { return RadiusAround(Center()); }
    // Radius of the sphere around `point` that holds every live target with its radius.
    float RadiusAround(const Vec3& point) const;

    void LateUpdate() override;
};

class VirtualCamera final : public Component {
public:
    DINO_COMPONENT(VirtualCamera, Component)
    void Describe(FieldVisitor& v) override;
    // No per-frame step of its own: the brain moves it, after gameplay placed the targets,
    // whatever the update order.

    // Follow: the camera sits at the target plus `followOffset` (world axes) and looks at
    // `lookAt` (or along the offset at the follow target). A follow target carrying a
    // TargetGroup is framed: the camera sits along the offset from the point it looks at,
    // backed off until every target fits the view, across and up and down, with
    // `framePadding` (metres) to spare around it.
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Vec3 followOffset{0, 12, -12};
    float framePadding = 2;
    // Framing a group with a look-at target: turn the offset about the vertical so that the
    // camera stands beyond the group's centre as seen from the look-at point (a boss fight:
    // the player's dinosaur near, the boss far, both along the screen's long side).
    bool alignWithGroup = false;
    // Framing a group with a look-at target: the camera aims this far from the look-at target
    // toward the group's centre (0 the target itself, 1 the centre, more goes past it toward
    // the near targets), which raises the near targets on the screen.
    float aimTowardGroup = 0;
    // Framing a group: the fraction of the screen's height at the bottom that every target
    // (with its padding) stays above, for controls that sit there.
    float keepBottom = 0;
    float fieldOfView = 60;
    int priority = 10;
    // Seconds to close most of the gap to the wanted pose (0 snaps).
    float positionDamping = 0.3f;
    float rotationDamping = 0.2f;

    void SetFollow(Transform* t) { follow = t; }
    void SetLookAt(Transform* t) { lookAt = t; }
    // Where the camera sits relative to `centre` (the point it looks at) to frame the group;
    // the offset is turned as seen from `alignFrom` (the look-at target), or from `centre`.
    Vec3 FramingOffset(const TargetGroup& group, const Vec3& centre) const {
        return FramingOffset(group, centre, centre);
    }
    Vec3 FramingOffset(const TargetGroup& group, const Vec3& centre, const Vec3& alignFrom) const;
    // The point the camera looks at when it follows a group and looks at `target`.
    Vec3 AimPoint(const TargetGroup& group, const Vec3& target) const;
    // The pose this camera wants this frame (before damping).
    void DesiredPose(Vec3& position, Quat& rotation) const;
    // Moves this object toward its wanted pose (snapping on its first step after enabling).
    // Steps once per frame however many brains ask.
    void Advance(float dt);
    // Enlists with its world while enabled, so the brain finds it without a scan.
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 AlignedOffset(const TargetGroup& group, const Vec3& centre) const;

    bool _snapNext = true;
    long _lastFrame = -1;
    mutable Vec3 _alignedDir{0}; // the last horizontal way from the look-at point to the group
};

// On the real camera: steps every live virtual camera, then copies the pose and field of
// view of the one with the highest priority, blending over `blendTime` when it changes.
class CameraBrain final : public Component {
public:
    DINO_COMPONENT(CameraBrain, Component)
    void Describe(FieldVisitor& v) override;

    float blendTime = 0.5f;

    VirtualCamera* ActiveVirtualCamera() const;
    void LateUpdate() override;
    void OnEnable() override { _blendFrom = -1; }

private:
    Ref<VirtualCamera> _live;
    float _blendFrom = -1; // blend progress; negative means settled
    Vec3 _fromPos{0};
    Quat _fromRot{1, 0, 0, 0};
};

} // namespace engine
