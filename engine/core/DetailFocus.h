#pragma once
// Where the player's attention is (the game points it at the user's dinosaur). Work for what
// stands far from it - crowd steering, animation poses - may run coarser, since it is off
// screen or small on it. One focus for the process; a radius <= 0 makes everything near.
#include "engine/core/Math.h"

namespace engine {

struct DetailFocus {
    static void Set(const Vec3& point, float radius);
    // Farther than the radius from the focus, on the ground plane.
    static bool IsFar(const Vec3& p);
    static const Vec3& Point();
    static float Radius();
    // Whether this frame is the turn of the object with that instance id, when objects take
    // turns in `interval` groups (one frame in `interval` for each).
    static bool OnTurn(int instanceId, int interval);
};

} // namespace engine
