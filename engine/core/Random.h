#pragma once
// One seeded generator for the whole game, so a headless run replays with --seed.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // Uniform in [0, 1].
    static float value();
    // Uniform float in [min, max] (inclusive, like the editor's range).
    static float Range(float min, float max);
    // Uniform int in [min, max) ; returns min when max <= min.
    static int Range(int min, int max);
    static Vec3 insideUnitSphere();
    static Vec2 insideUnitCircle();
    static uint64_t NextBits();
};

} // namespace engine
