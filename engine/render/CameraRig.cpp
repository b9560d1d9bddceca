#include "engine/render/CameraRig.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

namespace {
// Fraction of the gap closed this frame for a damping time (frame-rate independent).
float DampFactor(float damping, float dt) {
    // Zero or negative damping closes the whole gap at once and avoids the division below. With
    // damping 0.3 and dt 0.1 the exponent is -1, so about 63% of the gap closes.
    if (damping <= 0) return 1;
    return 1 - std::exp(-dt * 3.f / damping); // ~95% of the way after `damping` seconds
}
} // namespace

void TargetGroup::AddMember(Transform* t, float weight, float radius) {
    if (!t) return;
    // Adding a transform that is already a member updates its weight and radius, so it is never
    // counted twice in the centre.
    for (auto& m : targets)
        if (m.target.get() == t) {
            m.weight = weight;
            m.radius = radius;
            return;
        }
    targets.push_back({Ref<Transform>(t), weight, radius});
}

void TargetGroup::RemoveMember(Transform* t) {
    std::erase_if(targets, [t](const GroupTarget& m) { return m.target.get() == t; });
}

bool TargetGroup::IsEmpty() const {
    for (auto& m : targets)
        if (m.target && m.weight > 0) return false;
    return true;
}

// Weights 1 and 3 at x = 0 and x = 8 give 24 / 4 = 6. Members with a dead target or no positive
// weight are skipped, which keeps the divisor above zero.
Vec3 TargetGroup::Center() const {
    Vec3 sum(0);
    float w = 0;
    for (auto& m : targets)
        if (m.target && m.weight > 0) {
            sum += m.target->position() * m.weight;
            w += m.weight;
        }
    if (w <= 0) return transform() ? transform()->position() : Vec3(0);
    return sum / w;
}

float TargetGroup::RadiusAround(const Vec3& point) const {
    float r = 0;
    for (auto& m : targets)
        if (m.target && m.weight > 0) r = std::max(r, Distance(point, m.target->position()) + m.radius);
    return r;
}

void TargetGroup::LateUpdate() {
    if (!IsEmpty()) transform()->SetPosition(Center());
}

namespace {
// Takes the group's centre straight from its members, so the result does not depend on whether the
// group's own LateUpdate has already run this frame.
Vec3 TargetPoint(Transform* t) {
    auto* group = t->gameObject()->GetComponent<TargetGroup>();
    return group && !group->IsEmpty() ? group->Center() : t->position();
}
} // namespace

// Turns the horizontal part of followOffset toward the group, keeping its length and height. With
// offset (0, 12, -12) and the group due +x of the centre, the result is (12, 12, 0). Until a
// direction has been stored, _alignedDir is zero and the plain offset is used.
Vec3 VirtualCamera::AlignedOffset(const TargetGroup& group, const Vec3& centre) const {
    if (!alignWithGroup) return followOffset;
    Vec3 away = group.Center() - centre;
    away.y = 0;
    // Close to the look-at point the way is unsteady: keep the last one.
    if (glm::length(away) > 0.5f) _alignedDir = glm::normalize(away);
    float flat = std::hypot(followOffset.x, followOffset.z);
    if (glm::length(_alignedDir) < 0.5f || flat < 1e-4f) return followOffset;
    return {_alignedDir.x * flat, followOffset.y, _alignedDir.z * flat};
}

Vec3 VirtualCamera::AimPoint(const TargetGroup& group, const Vec3& target) const {
    return target + (group.Center() - target) * aimTowardGroup;
}

Vec3 VirtualCamera::FramingOffset(const TargetGroup& group, const Vec3& centre, const Vec3& alignFrom) const {
    Vec3 offset = AlignedOffset(group, alignFrom);
    float len = glm::length(offset);
    if (len < 1e-4f) return offset;
    // The camera looks along -offset at the centre. Each target, a sphere of its radius plus
    // the padding, must fit inside both half-angles of the view: a sphere at sideways distance
    // x and depth z fits a half-angle a when z >= x / tan(a) + r / sin(a).
    Vec3 back = offset / len;
    Vec3 forward = -back;
    Vec3 right = glm::cross(VEC3_UP, forward);
    right = glm::length(right) > 1e-4f ? glm::normalize(right) : Vec3(1, 0, 0);
    Vec3 up = glm::cross(forward, right);
    float halfV = glm::radians(glm::clamp(fieldOfView, 5.f, 170.f)) * 0.5f;
    float aspect = float(Screen::width()) / float(std::max(Screen::height(), 1));
    float halfH = std::atan(std::tan(halfV) * aspect);
    // Below the aim the view ends where the kept band at the bottom begins.
    float halfBelow = std::atan(std::tan(halfV) * (1 - 2 * glm::clamp(keepBottom, 0.f, 0.45f)));
    float need = len;
    for (const GroupTarget& m : group.targets) {
        if (!m.target || m.weight <= 0) continue;
        Vec3 rel = m.target->position() - centre;
        float r = m.radius + framePadding;
        float depth = glm::dot(rel, forward);
        need = std::max(need, std::abs(glm::dot(rel, right)) / std::tan(halfH) + r / std::sin(halfH) - depth);
        float height = glm::dot(rel, up);
        float halfUpDown = height < 0 ? halfBelow : halfV;
        need = std::max(need, std::abs(height) / std::tan(halfUpDown) + r / std::sin(halfUpDown) - depth);
    }
    return back * need;
}

void VirtualCamera::DesiredPose(Vec3& position, Quat& rotation) const {
    position = transform()->position();
    rotation = transform()->rotation();
    Transform* f = follow.get();
    Transform* l = lookAt.get();
    if (f) {
        position = f->position() + followOffset;
        if (auto* group = f->gameObject()->GetComponent<TargetGroup>(); group && !group->IsEmpty()) {
            Vec3 target = l ? TargetPoint(l) : group->Center();
            Vec3 centre = l ? AimPoint(*group, target) : target;
            position = centre + FramingOffset(*group, centre, target);
            Vec3 dir = centre - position;
            if (glm::length(dir) > 1e-4f) rotation = LookRotation(glm::normalize(dir), VEC3_UP);
            return;
        }
    }
    Vec3 aim;
    if (l)
        aim = TargetPoint(l);
    else if (f)
        aim = TargetPoint(f);
    else
        return;
    Vec3 dir = aim - position;
    if (glm::length(dir) > 1e-4f) rotation = LookRotation(glm::normalize(dir), VEC3_UP);
}

void VirtualCamera::Advance(float dt) {
    // A second step in the same frame would apply the damping twice.
    if (_lastFrame == Time::frameCount()) return;
    _lastFrame = Time::frameCount();
    bool snap = _snapNext;
    _snapNext = false;
    Vec3 pos;
    Quat rot;
    DesiredPose(pos, rot);
    Transform* t = transform();
    if (snap) {
        t->SetPositionAndRotation(pos, rot);
        return;
    }
    t->SetPositionAndRotation(glm::mix(t->position(), pos, DampFactor(positionDamping, dt)),
                              glm::slerp(t->rotation(), rot, DampFactor(rotationDamping, dt)));
}

void VirtualCamera::OnEnable() {
    _snapNext = true;
    RenderRegistry::Enlist(this);
}

void VirtualCamera::OnDisable() {
    RenderRegistry::Leave(this);
}

namespace {
// The enabled virtual cameras of the brain's world, in order of creation.
const RenderList<VirtualCamera>* VirtualCamerasOf(const Component& brain) {
    const RenderRegistry* r = RenderRegistry::Of(brain.gameObject() ? brain.gameObject()->world() : nullptr);
    return r ? &r->virtualCameras : nullptr;
}
} // namespace

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
    VirtualCamera* best = nullptr;
    if (const RenderList<VirtualCamera>* cameras = VirtualCamerasOf(*this))
        cameras->ForEach([&best](VirtualCamera* v) {
            if (!best || v->priority > best->priority) best = v;
        });
    return best;
}

void CameraBrain::LateUpdate() {
    if (const RenderList<VirtualCamera>* cameras = VirtualCamerasOf(*this))
        cameras->ForEach([](VirtualCamera* vc) { vc->Advance(Time::deltaTime()); });
    VirtualCamera* v = ActiveVirtualCamera();
    if (!v) return;
    Transform* t = transform();
    if (v != _live.get()) {
        bool hadLive = bool(_live);
        _live = v;
        _fromPos = t->position();
        _fromRot = t->rotation();
        _blendFrom = hadLive && blendTime > 0 ? 0.f : -1.f;
    }
    Vec3 pos = v->transform()->position();
    Quat rot = v->transform()->rotation();
    if (_blendFrom >= 0) {
        _blendFrom += Time::deltaTime() / blendTime;
        float k = Clamp01(_blendFrom);
        k = k * k * (3 - 2 * k);
        pos = glm::mix(_fromPos, pos, k);
        rot = glm::slerp(_fromRot, rot, k);
        if (_blendFrom >= 1) _blendFrom = -1;
    }
    t->SetPositionAndRotation(pos, rot);
    if (auto* cam = gameObject()->GetComponent<Camera>()) cam->fieldOfView = v->fieldOfView;
}

} // namespace engine
