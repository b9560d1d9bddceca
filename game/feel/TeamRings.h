#pragma once
// TeamRings: a ring on the ground under each fighter, in its side's colour, so the user's
// dinosaur and its babies are told from the computer's at a glance on any floor. The rings
// are marks the renderer lays from the fighters' places (engine/render/GroundMarks.h): no
// scene object is made, so a game plays the same with or without them. A ring's size follows
// its model's footprint (a long body, a giant, a baby), measured once per model; a fallen
// fighter has none. The user's side's rings breathe on the game clock (so a stopped game holds
// them still) and carry a chevron on the rim toward where the model faces.
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GroundMarks.h"

namespace engine {
class Transform;
}

namespace Morvane {

class TeamRings {
public:
    enum class Kind { User, Ally, Enemy };
    struct Fighter {
        const engine::Transform* fighter = nullptr; // where the game has it (the ring's height)
        const engine::Transform* model = nullptr;   // its picture (the ring's centre and size)
        Kind kind = Kind::Enemy;
    };

    static constexpr engine::Color OWN{0.4f, 0.9f, 1.f, 0.95f};
    static constexpr engine::Color ENEMY{1.f, 0.33f, 0.12f, 0.6f};
    static constexpr float ALLY_SHARE = 0.8f;   // an ally's ring beside its footprint
    static constexpr float ENEMY_SHARE = 0.85f; // an enemy's, thinner and tighter
    static constexpr float MIN_RADIUS = 0.6f;   // metres, whatever the model
    static constexpr float BREATH = 0.04f;      // the share a ring grows and shrinks by
    static constexpr float BREATH_TIME = 1.4f;  // game seconds of one breath

    // The rings at game time `clock`.
    std::vector<engine::GroundMark> Marks(const std::vector<Fighter>& fighters, float clock = 0);
    // The chevron's turn (degrees) for a model facing `forward`.
    static float TurnOf(engine::Vec3 forward);
    // The radius of the ring round `model` (metres): half its width and length seen from above,
    // averaged, and a little room.
    float Radius(const engine::Transform& model);
    // Forgets the measured models (a new scene).
    void Reset() { _footprints.clear(); }

private:
    struct Footprint {
        float scale = 0;  // the model's world scale when measured
        float radius = 0; // metres at that scale
    };
    static float Measure(const engine::Transform& model);
    std::unordered_map<int, Footprint> _footprints; // by the model's instance id
};

} // namespace Morvane
