#pragma once
// Transform: parent, ordered children, local and world position, rotation and scale.
// World values are cached and recomputed lazily, when read after a change of the transform
// or of an ancestor. A change touches only the transform itself: a read walks up the chain
// and compares each cache with the version of the parent it was made from. Moving a root
// thus costs the same however many descendants it has, and a descendant nobody reads is
// never visited.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
public:
    DINO_COMPONENT(Transform, Component)

    Transform* parent() const { return _parent; }
    // worldPositionStays keeps the world pose (the editor engine's default).
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return _children; }
    int childCount() const { return int(_children.size()); }
    Transform* GetChild(int i) const { return _children.at(size_t(i)); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // Child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;

    const Vec3& localPosition() const { return _localPosition; }
    const Quat& localRotation() const { return _localRotation; }
    const Vec3& localScale() const { return _localScale; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return EulerFromQuat(_localRotation); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEuler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = VEC3_UP);
    void Rotate(const Vec3& eulerDegrees); // in local space
    void Translate(const Vec3& delta);     // in world space

    const Mat4& localToWorldMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;

    // Differs from any earlier value whenever this transform's world pose may have changed
    // since (physics and nav watch it): bumped at every recompute of the cached pose.
    uint32_t version() const;

private:
    friend class GameObject;
    friend class World;
    void Touch(); // a local value changed
    void EnsureWorld() const;
    void Recompute() const;

    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vec3 _localPosition{0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1};
    mutable Mat4 _world{1};
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable uint32_t _version = 1;           // of the cached world pose
    mutable uint32_t _parentVersionSeen = 0; // the parent's version the cache was made from
    mutable bool _localChanged = true;
};

} // namespace engine
