#pragma once
// LookTurn: turns a fighter's model (its look, the child that carries the animated body) to
// face what it has just struck, for a moment, then back to the way the fighter runs. Only the
// picture turns: the fighter's own transform, its path and the volumes of its spells stay as
// they are; a spell riding on the model keeps the place it would have without the turn
// (ModelRiders).
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace Morvane {

class LookTurn {
public:
    static constexpr float HOLD = 0.6f;      // real seconds the model keeps facing a target
    static constexpr float TURN_RATE = 14.f; // per second: how fast the yaw closes on its aim
    static constexpr float NEAR = 0.05f;     // a target closer than this gives no direction

    // Face `target` (a world point) for HOLD seconds from now.
    void Face(engine::Vec3 target);
    // One frame of `dt` real seconds: the yaw closes on the target's bearing from `fighter`
    // (or on straight ahead once the hold is over) and is given to `look` as its local turn.
    void Step(const engine::Transform& fighter, engine::Transform& look, float dt);
    void Reset();
    float yaw() const { return _yaw; } // radians, + turns from forward toward the fighter's right

    // The bearing of `target` from `fighter`'s forward, in (-pi, pi].
    static float Bearing(const engine::Transform& fighter, engine::Vec3 target);

private:
    engine::Vec3 _target{0};
    float _left = 0;
    float _yaw = 0;
};

// ModelRiders: the spells that ride on a fighter's animated model (a contact bite, a burn)
// stay where they would be had the look not turned. Each rider is seen on the first frame it
// rides and remembers the look's pose then; from that on its pose is put back, after every
// change of the look or of the model, to the one it would have under that remembered look.
// So the spells' volumes strike exactly where the game has them, whatever the look shows.
class ModelRiders {
public:
    // `look`: the child of the fighter that turns; `model`: the animated transform under it
    // that carries the riders (spells that are its direct children).
    void Keep(const engine::Transform& look, engine::Transform& model);
    size_t count() const { return _riders.size(); }

private:
    struct Rider {
        engine::Ref<engine::Transform> spell;
        engine::Mat4 lookThen{1}; // the look's local pose when the rider came
        engine::Vec3 position{0}; // the rider's local place under the model then
        engine::Quat rotation{1, 0, 0, 0};
    };
    std::vector<Rider> _riders;
};

} // namespace Morvane
