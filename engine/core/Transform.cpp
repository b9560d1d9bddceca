/*
 * Stores each pose as local values and derives the world pose on demand. Setters change local
 * values and mark the cache stale; world setters first convert through the parent. World reads go
 * through EnsureWorld, which refreshes the ancestors from the root down and then compares version
 * numbers. SetParent also keeps the child lists, the world's roots and the active state in step
 * with the new link.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::Touch() {
    // Descendants are not told: they notice when their next read finds a new parent version.
    _localChanged = true;
}

namespace {
// translate(t) * rotate(q) * scale(s), written out: the rotation's columns scaled, then the
// translation (two full matrix products less for every moved transform).
Mat4 ComposeTrs(const Vec3& t, const Quat& q, const Vec3& s) {
    const glm::mat3 r = glm::mat3_cast(q);
    return Mat4(Vec4(r[0] * s.x, 0), Vec4(r[1] * s.y, 0), Vec4(r[2] * s.z, 0), Vec4(t, 1));
}
} // namespace

// The chain above is brought up to date first; this cache is stale when a local value
// changed or the parent's pose is not the one it was made from.
void Transform::EnsureWorld() const {
    // Must come first, since the parent's version is only meaningful once its own cache is
    // current.
    if (_parent) _parent->EnsureWorld();
    if (_localChanged || (_parent && _parent->_version != _parentVersionSeen)) Recompute();
}

void Transform::Recompute() const {
    // Expects the parent's cache to be current already, which EnsureWorld sees to.
    Mat4 local = ComposeTrs(_localPosition, _localRotation, _localScale);
    if (_parent) {
        _world = _parent->_world * local;
        // Rotation is carried separately because the matrix also holds scale, which would distort
        // a rotation read back from it.
        _worldRotation = _parent->_worldRotation * _localRotation;
        _parentVersionSeen = _parent->_version;
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _localChanged = false;
    ++_version;
}

const Mat4& Transform::localToWorldMatrix() const {
    EnsureWorld();
    return _world;
}

uint32_t Transform::version() const {
    EnsureWorld();
    return _version;
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

Quat Transform::rotation() const {
    EnsureWorld();
    return _worldRotation;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = _localScale;
    // A plain per-axis product that ignores rotations between levels, so it is only approximate
    // under a rotated child of an unevenly scaled parent.
    for (Transform* p = _parent; p; p = p->_parent)
        s *= p->_localScale;
    return s;
}

void Transform::SetLocalPosition(const Vec3& p) {
    _localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(const Quat& q) {
    // Composing the matrix assumes a unit quaternion, and repeated Rotate calls would let the
    // length drift.
    _localRotation = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const Vec3& s) {
    _localScale = s;
    Touch();
}

void Transform::SetPosition(const Vec3& p) {
    if (_parent)
        _localPosition = _parent->InverseTransformPoint(p);
    else
        _localPosition = p;
    Touch();
}

void Transform::SetRotation(const Quat& q) {
    // Solves parent * local = q for the local rotation.
    if (_parent)
        _localRotation = glm::normalize(glm::inverse(_parent->rotation()) * q);
    else
        _localRotation = glm::normalize(q);
    Touch();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetRotation(q);
    SetPosition(p);
}

Vec3 Transform::forward() const {
    return rotation() * VEC3_FORWARD;
}
Vec3 Transform::right() const {
    return rotation() * VEC3_RIGHT;
}
Vec3 Transform::up() const {
    return rotation() * VEC3_UP;
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 d = worldPoint - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees) {
    SetLocalRotation(_localRotation * QuatFromEuler(eulerDegrees));
}

void Transform::Translate(const Vec3& delta) {
    SetPosition(position() + delta);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1));
}

// World matrices are affine: undoing one needs only its 3x3 part inverted.
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    const Mat4& m = localToWorldMatrix();
    return glm::inverse(glm::mat3(m)) * (p - Vec3(m[3]));
}

Vec3 Transform::TransformDirection(const Vec3& d) const {
    // Rotation only: the length of d is kept and scale is ignored.
    return rotation() * d;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == _parent || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return; // would make a cycle
    // The world pose is read before relinking, while it still comes from the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    const bool wasRoot = _parent == nullptr;
    if (_parent) std::erase(_parent->_children, this);
    _parent = newParent;
    if (_parent) _parent->_children.push_back(this);
    if (worldPositionStays) {
        _localPosition = _parent ? _parent->InverseTransformPoint(wp) : wp;
        _localRotation = _parent ? glm::normalize(glm::inverse(_parent->rotation()) * wr) : wr;
        Vec3 ps = _parent ? _parent->lossyScale() : Vec3(1);
        // Undoes the new parent's scale per axis: world 6 under a parent of 2 gives local 3. An
        // axis where the parent is 0 keeps the world value, avoiding a division by zero.
        _localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Needed even if the local values are unchanged: the new parent's version may happen to equal
    // the one last seen from the old parent.
    Touch();
    GameObject* go = gameObject();
    // The world hears only of a change between root and child, not of a move from one parent to
    // another.
    if (World* w = go->world(); w && wasRoot != (_parent == nullptr))
        w->OnRootChanged(go, _parent == nullptr);
    go->RefreshActive(_parent ? _parent->gameObject()->activeInHierarchy() : true);
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    std::erase(s, this);
    // Clamped after the removal, so the index counts the remaining siblings. Moving A to 2 in A,
    // B, C leaves B, C and inserts at the end: B, C, A.
    index = std::clamp(index, 0, int(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // Relies on the clamp to turn a huge index into the end.
    SetSiblingIndex(1 << 30);
}

Transform* Transform::Find(std::string_view path) const {
    // Walks one path segment at a time. Empty segments and "." are skipped, ".." goes to the
    // parent, and an empty path returns this transform. A step that leads nowhere, including ".."
    // at a root, ends the search with null.
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (head.empty() || head == ".") continue;
        const Transform* next = nullptr;
        if (head == "..") {
            next = cur->_parent;
        } else {
            // The first match in sibling order wins; children already due for destruction are
            // passed over.
            for (Transform* c : cur->_children)
                if (c->gameObject()->name == head && !c->gameObject()->IsDestroyRequested()) {
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // Starts at this transform, so it counts as its own child.
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

} // namespace engine
