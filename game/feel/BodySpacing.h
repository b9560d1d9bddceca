#pragma once
// BodySpacing: keeps fighters' bodies from showing inside each other. The navigation crowd
// lets agents press into one another in a melee; here only their models are nudged apart
// (each at most MAX_PUSH, eased in and out), while the fighters' own transforms, their
// agents, colliders and paths stay where the game put them. A model that carries a spell
// holds its nudge still, so that spell keeps the place it was cast at; one that a spell moves
// and strikes from (a dash) goes straight back to its own place.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace Morvane {

class BodySpacing {
public:
    // A fighter's body seen from above, at scale 1: a capsule along its model's facing.
    static constexpr float RADIUS = 0.75f;
    static constexpr float HALF_LENGTH = 1.5f;
    static constexpr float MAX_PUSH = 0.7f; // metres a model is ever moved
    static constexpr float EASE = 10.f;     // per second: how fast a nudge follows its aim

    struct Body {
        engine::Transform* fighter = nullptr; // where the game has the fighter
        engine::Transform* model = nullptr;   // the picture of it, a child of the fighter
        float radius = RADIUS;
        float halfLength = HALF_LENGTH;
        bool hold = false; // the model carries a spell: its nudge stays as it is
        bool home = false; // the model must stand at its own place now (a dash moves it)
    };

    // The nudge each body wants (world, on the ground plane): overlapping pairs are pushed
    // apart (along the line between their capsules' nearest points) by half their overlap
    // each, at most MAX_PUSH in all.
    static std::vector<engine::Vec3> Pushes(const std::vector<Body>& bodies);
    // One frame of `dt` real seconds: each model's nudge eases toward its aim and is applied.
    void Step(const std::vector<Body>& bodies, float dt);
    // The nudge given to `model` now (world), zero for one never nudged.
    engine::Vec3 NudgeOf(const engine::Transform* model) const;

private:
    struct Nudge {
        engine::Ref<engine::Transform> model;
        engine::Vec3 world{0}; // the nudge, in world space
        engine::Vec3 local{0}; // what was added to the model's local position for it
    };
    Nudge& Find(engine::Transform* model);
    static void Apply(Nudge& n, const engine::Vec3& world);
    // The nearest points of two bodies' centre lines, on the ground plane.
    static void Nearest(const Body& a, const Body& b, engine::Vec2& onA, engine::Vec2& onB);

    std::vector<Nudge> _nudges;
};

} // namespace Morvane
