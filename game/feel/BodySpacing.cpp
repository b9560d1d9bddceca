#include "game/feel/BodySpacing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace Morvane {

namespace {
struct Segment {
    engine::Vec2 from, to;
};

// A body's centre line on the ground: through the fighter's position along its model's facing.
Segment Line(const BodySpacing::Body& b) {
    const engine::Vec3 p = b.fighter->position();
    const engine::Vec3 f3 = (b.model ? b.model : b.fighter)->rotation() * engine::Vec3(0, 0, 1);
    engine::Vec2 f(f3.x, f3.z);
    const float len = glm::length(f);
    f = len > 1e-4f ? f / len : engine::Vec2(0, 1);
    const engine::Vec2 c(p.x, p.z);
    return {c - f * b.halfLength, c + f * b.halfLength};
}

// Bodies whose centre lines cross part along the line between the fighters; two on the very
// same spot along a fixed axis, the first to +x.
engine::Vec3 CrossingWay(const BodySpacing::Body& a, const BodySpacing::Body& b) {
    engine::Vec3 apart = a.fighter->position() - b.fighter->position();
    apart.y = 0;
    const float d = glm::length(apart);
    return d > 1e-3f ? apart / d : engine::Vec3(1, 0, 0);
}

float Clamp01(float t) {
    return std::clamp(t, 0.f, 1.f);
}
} // namespace

// Nearest points of two segments (the standard clamped solution).
void BodySpacing::Nearest(const Body& a, const Body& b, engine::Vec2& onA, engine::Vec2& onB) {
    const Segment s1 = Line(a), s2 = Line(b);
    const engine::Vec2 d1 = s1.to - s1.from, d2 = s2.to - s2.from, r = s1.from - s2.from;
    const float aa = glm::dot(d1, d1), ee = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (aa <= 1e-8f && ee <= 1e-8f) {
        s = t = 0;
    } else if (aa <= 1e-8f) {
        t = Clamp01(f / ee);
    } else {
        const float c = glm::dot(d1, r);
        if (ee <= 1e-8f) {
            s = Clamp01(-c / aa);
        } else {
            const float bb = glm::dot(d1, d2), denom = aa * ee - bb * bb;
            s = denom > 1e-8f ? Clamp01((bb * f - c * ee) / denom) : 0.f;
            t = (bb * s + f) / ee;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / aa);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((bb - c) / aa);
            }
        }
    }
    onA = s1.from + d1 * s;
    onB = s2.from + d2 * t;
}

std::vector<engine::Vec3> BodySpacing::Pushes(const std::vector<Body>& bodies) {
    std::vector<engine::Vec3> push(bodies.size(), engine::Vec3(0));
    for (size_t i = 0; i < bodies.size(); ++i) {
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            engine::Vec2 onI, onJ;
            Nearest(bodies[i], bodies[j], onI, onJ);
            const engine::Vec3 apart(onI.x - onJ.x, 0, onI.y - onJ.y);
            const float d = glm::length(apart);
            const float overlap = bodies[i].radius + bodies[j].radius - d;
            if (overlap <= 0) continue;
            const engine::Vec3 dir = d > 1e-3f ? apart / d : CrossingWay(bodies[i], bodies[j]);
            push[i] += dir * (overlap / 2);
            push[j] -= dir * (overlap / 2);
        }
    }
    for (engine::Vec3& p : push) {
        const float len = glm::length(p);
        if (len > MAX_PUSH) p *= MAX_PUSH / len;
    }
    return push;
}

BodySpacing::Nudge& BodySpacing::Find(engine::Transform* model) {
    for (Nudge& n : _nudges)
        if (n.model.get() == model) return n;
    _nudges.push_back({model, engine::Vec3(0), engine::Vec3(0)});
    return _nudges.back();
}

// The model's own local position (which its animation may move) is kept: only the part this
// layer added is replaced.
void BodySpacing::Apply(Nudge& n, const engine::Vec3& world) {
    engine::Transform* model = n.model.get();
    engine::Transform* parent = model->parent();
    engine::Vec3 local = world;
    if (parent) {
        const engine::Vec3 scale = parent->lossyScale();
        local = glm::inverse(parent->rotation()) * world;
        local = {local.x / scale.x, local.y / scale.y, local.z / scale.z};
    }
    model->SetLocalPosition(model->localPosition() - n.local + local);
    n.world = world;
    n.local = local;
}

void BodySpacing::Step(const std::vector<Body>& bodies, float dt) {
    std::erase_if(_nudges, [](const Nudge& n) { return !n.model; });
    const std::vector<engine::Vec3> push = Pushes(bodies);
    const float share = 1 - std::exp(-EASE * dt);
    std::vector<const engine::Transform*> seen;
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (!bodies[i].model) continue;
        seen.push_back(bodies[i].model);
        Nudge& n = Find(bodies[i].model);
        if (bodies[i].home)
            Apply(n, engine::Vec3(0));
        else if (!bodies[i].hold)
            Apply(n, n.world + (push[i] - n.world) * share);
    }
    // A model no longer among the fighters (its fighter died or left) eases back.
    for (Nudge& n : _nudges)
        if (std::find(seen.begin(), seen.end(), n.model.get()) == seen.end()) Apply(n, n.world * (1 - share));
}

engine::Vec3 BodySpacing::NudgeOf(const engine::Transform* model) const {
    for (const Nudge& n : _nudges)
        if (n.model.get() == model) return n.world;
    return engine::Vec3(0);
}

} // namespace Morvane
