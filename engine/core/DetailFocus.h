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
    // Whether this frame is the turn of the holder of `slot`, when holders take turns in
    // `interval` groups (one frame in `interval` for each).
    static bool OnTurn(int slot, int interval);
};

// A place in a turn order. Each kind of worker that takes turns keeps its own order and hands
// out places as its workers are made, so when a worker's turn comes depends only on how many
// of its own kind came before it, not on how many objects of any kind exist (a new widget on
// some screen must not move the crowd's turns, or seeded games would change with the UI).
class TurnOrder {
public:
    int Take() { return _next++; }

private:
    int _next = 0;
};

} // namespace engine
